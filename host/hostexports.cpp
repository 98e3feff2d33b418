// The host's plug-in API, exported by name from the program. The functions
// that rendering uses really work on the shown mail; the others answer
// inertly (null, zero, nothing done). Test builds of the host leave some out
// to play older or broken hosts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hoststate.h"
#include "mimeinln.h"

using quendrix::BkCommandCallback;
using quendrix::BkUICallback;
using quendrix::BkWindow;
using quendrix::host::AllocText;
using quendrix::host::Host;

#if defined(_WIN32)
#define BKA_EXPORT extern "C" __declspec(dllexport)
#else
#define BKA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

BKA_EXPORT const char* QUENDRIX_STDCALL BKA_GetVersion() {
  return Host().version.c_str();
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_Command(BkWindow, const char*) {}
BKA_EXPORT int QUENDRIX_STDCALL BKA_GetWindowHandles(BkWindow* main, BkWindow* tree, BkWindow* list,
                                                     BkWindow* view) {
  for (BkWindow* window : {main, tree, list, view}) {
    if (window != nullptr) *window = nullptr;
  }
  return 1;
}
BKA_EXPORT std::uint32_t QUENDRIX_STDCALL BKA_RegisterCommand(const char* text, int menu_type,
                                                              BkCommandCallback callback) {
  auto& commands = Host().commands;
  const auto id = static_cast<std::uint32_t>(40000 + commands.size());
  commands.push_back({text != nullptr ? text : "", menu_type, callback, id});
  return id;
}
BKA_EXPORT std::uint32_t QUENDRIX_STDCALL BKA_RegisterUICallback(std::uint32_t, BkUICallback) {
  return 0;
}
BKA_EXPORT const char* QUENDRIX_STDCALL BKA_GetDataFolder() {
  return Host().temp_folder.c_str();
}
BKA_EXPORT const char* QUENDRIX_STDCALL BKA_GetTempFolder() {
  return Host().temp_folder.c_str();
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetTempFileName(const char*) {
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetCurrentMailBox() {
  return AllocText(Host().mailbox);
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetCurrentMailBox(const char*) {}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetCurrentFolder() {
  return AllocText(Host().folder);
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetCurrentFolder(const char*) {}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetFolderDisplayName(const char*) {
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetMessageText(BkWindow, const char*) {}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetCurrentMail() {
  return AllocText(Host().mail_id);
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetCurrentMail(const char*) {}
BKA_EXPORT int QUENDRIX_STDCALL BKA_GetNextMail(int, char*, int, int) {
  return -1;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetSel(const char*, int) {}
BKA_EXPORT int QUENDRIX_STDCALL BKA_AppendMessage(const char*, const char*) {
  return 0;
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_MoveSelectedMessages(const char*, int) {
  return 0;
}
BKA_EXPORT std::uint32_t QUENDRIX_STDCALL BKA_GetStatus(const char*) {
  return 0;
}
#if !defined(QUENDRIX_HOST_OMIT_SET_STATUS)
BKA_EXPORT std::uint32_t QUENDRIX_STDCALL BKA_SetStatus(const char*, std::uint32_t, std::uint32_t) {
  return 0;
}
#endif
BKA_EXPORT BkWindow QUENDRIX_STDCALL BKA_ComposeMail(const char*) {
  return nullptr;
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_GetCharSet(const char*, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::string& charset = Host().charset;
  const std::size_t length = std::min(charset.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, charset.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetSource(const char* mail_id) {
  const std::string id = mail_id != nullptr ? mail_id : "";
  if (id != Host().mail_id && id != "0") return nullptr;
  return AllocText(Host().mail_source);
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetSource(const char*, const char* source) {
  Host().new_source = source != nullptr ? source : "";
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetHeader(const char*) {
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetText(char*, int) {
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetText(int, const char*) {}
BKA_EXPORT void QUENDRIX_STDCALL BKA_GetSpecifiedHeader(const char*, char* buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetSpecifiedHeader(const char*, const char*) {}
BKA_EXPORT int QUENDRIX_STDCALL BKA_CompGetCharSet(BkWindow, char* buffer, int size) {
  return BKA_GetCharSet(nullptr, buffer, size);
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_CompGetSource(BkWindow) {
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompSetSource(BkWindow, const char*) {}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_CompGetHeader(BkWindow) {
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompGetSpecifiedHeader(BkWindow, const char*, char* buffer,
                                                            int size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompSetSpecifiedHeader(BkWindow, const char*, const char*) {}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_CompGetText(BkWindow, char*, int) {
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompSetText(BkWindow, int, const char*) {}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompAttachFile(BkWindow, const char*, const char*) {}
BKA_EXPORT void* QUENDRIX_STDCALL BKA_Alloc(std::uint32_t size) {
  void* block = std::malloc(size > 0 ? size : 1);
  if (block != nullptr) ++Host().blocks_out;
  return block;
}
BKA_EXPORT void* QUENDRIX_STDCALL BKA_ReAlloc(void* block, std::uint32_t size) {
  if (block == nullptr) return BKA_Alloc(size);
  return std::realloc(block, size > 0 ? size : 1);
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_Free(void* block) {
  if (block == nullptr) return;
  std::free(block);
  --Host().blocks_out;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_ISO_2022_JP(const char*, int) {
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_ISO_2022_KR(const char*, int) {
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_HZ_GB2312(const char*, int) {
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_ISO_8859_2(const char*, int) {
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_EUC_JP(const char*, int) {
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_UTF_7(const char*, int) {
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_UTF_8(const char*, int) {
  return nullptr;
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_B64Convert(const char*, const char*, int) {
  return 0;
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_QPConvert(const char*, const char*, int) {
  return 0;
}
// The decoded text of a header value (RFC 2047 words) in the ANSI code
// page; the host keeps it until the next mail, the plug-in never frees it.
BKA_EXPORT char* QUENDRIX_STDCALL BKA_MIMEHeader(const char* text, char* charset, int charset_size,
                                                 int) {
  if (charset != nullptr && charset_size > 0) charset[0] = '\0';
  auto& kept = Host().kept_texts;
  kept.push_back(quendrix::InlineDecode(text != nullptr ? text : "", quendrix::GetCurCP()));
  return kept.back().data();
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_SerializeRcpts(const char*) {
  return nullptr;
}
#if !defined(QUENDRIX_HOST_OMIT_CONNECT)
BKA_EXPORT int QUENDRIX_STDCALL BKA_Connect(int) {
  return 0;
}
#endif
#if !defined(QUENDRIX_HOST_OMIT_SET_STATUS)
BKA_EXPORT int QUENDRIX_STDCALL BKA_NextUnread(int, int) {
  return 0;
}
#endif
