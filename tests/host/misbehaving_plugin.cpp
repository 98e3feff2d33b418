// A plug-in module that misbehaves on purpose, for the tests of a render's
// workers: a mail with the field "X-Misbehave: crash" ends the process as a
// crash does, one with "X-Misbehave: hang" never comes back, one with
// "X-Misbehave: slow" takes two seconds, and every other mail is "rendered"
// by putting the field "X-Fake-Render: yes" before its header, so that a
// test sees which mails went through. Each asks for the temporary folder
// first, as a plug-in about to write a picture does, and never says that
// its pictures are placed: the worker holds the turn to name pictures all
// the while it misbehaves.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostapi/beckyapi.h"

#if defined(_WIN32)
#include <windows.h>
#define MISBEHAVING_EXPORT extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
#include <unistd.h>
#define MISBEHAVING_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using GetSource = char*(QUENDRIX_STDCALL*)(const char*);
using SetSource = void(QUENDRIX_STDCALL*)(const char*, const char*);
using Free = void(QUENDRIX_STDCALL*)(void*);
using GetTempFolder = const char*(QUENDRIX_STDCALL*)();

// A function of the host program that loaded this module.
void* HostFunction(const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), name));
#else
  return dlsym(RTLD_DEFAULT, name);
#endif
}

[[noreturn]] void Crash() {
#if defined(_WIN32)
  // As an access violation ends a process, without a debugger to start.
  TerminateProcess(GetCurrentProcess(), 0xC0000005u);
#endif
  std::abort();
}

void SleepSeconds(unsigned seconds) {
#if defined(_WIN32)
  Sleep(seconds * 1000);
#else
  sleep(seconds);
#endif
}

[[noreturn]] void Hang() {
  while (true) SleepSeconds(1);
}

}  // namespace

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
#else
MISBEHAVING_EXPORT int DllMain(void*, std::uint32_t, void*) {
  return 1;
}
#endif

MISBEHAVING_EXPORT int QUENDRIX_STDCALL BKC_OnStart() {
  return 0;
}
MISBEHAVING_EXPORT int QUENDRIX_STDCALL BKC_OnExit() {
  return 0;
}
MISBEHAVING_EXPORT int QUENDRIX_STDCALL BKC_OnMenuInit(void*, void*, int) {
  return 0;
}
MISBEHAVING_EXPORT int QUENDRIX_STDCALL BKC_OnPlugInSetup(void*) {
  return 1;
}
MISBEHAVING_EXPORT int QUENDRIX_STDCALL BKC_OnPlugInInfo(char* record) {
  std::strcpy(record, "misbehaving");
  return 0;
}

MISBEHAVING_EXPORT int QUENDRIX_STDCALL BKC_OnOpenMail(const char* mail_id) {
  const auto get_source = reinterpret_cast<GetSource>(HostFunction("BKA_GetSource"));
  const auto set_source = reinterpret_cast<SetSource>(HostFunction("BKA_SetSource"));
  const auto free_block = reinterpret_cast<Free>(HostFunction("BKA_Free"));
  const auto temp_folder = reinterpret_cast<GetTempFolder>(HostFunction("BKA_GetTempFolder"));
  char* source = get_source(mail_id);
  if (source == nullptr) return 0;
  const std::string mail = source;
  free_block(source);
  temp_folder();
  if (mail.find("X-Misbehave: crash") != std::string::npos) Crash();
  if (mail.find("X-Misbehave: hang") != std::string::npos) Hang();
  if (mail.find("X-Misbehave: slow") != std::string::npos) SleepSeconds(2);
  set_source("TEMP", ("X-Fake-Render: yes\r\n" + mail).c_str());
  return 0;
}
