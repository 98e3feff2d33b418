// The binding to the mail host's plug-in API: one table of host functions,
// resolved by name from the host program, reached only through the global
// object BeckyApi. Everything the plug-in asks of the host goes through it,
// so tests fill the table with a fake host of their own.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The host's calling convention: on 32-bit Windows the callee removes the
// arguments (stdcall); elsewhere there is only one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define QUENDRIX_STDCALL __stdcall
#else
#define QUENDRIX_STDCALL
#endif

namespace quendrix {

using BkWindow = void*;
using BkMenu = void*;
// The menu command's callback: two machine-word arguments, ignored by us.
using BkCommandCallback = void(QUENDRIX_STDCALL*)(BkWindow window, std::intptr_t param);
using BkUICallback = std::uint32_t(QUENDRIX_STDCALL*)(BkWindow window, std::intptr_t param);

// Every host function, in the order the table holds them: X(name, result,
// parameter list). BKA_SetStatus and BKA_NextUnread may be missing from an
// older host; every other one must be there.
#define QUENDRIX_BKA_FUNCTIONS(X)                                                                \
  X(BKA_GetVersion, const char*, ())                                                             \
  X(BKA_Command, void, (BkWindow window, const char* command))                                   \
  X(BKA_GetWindowHandles, int,                                                                   \
    (BkWindow * main, BkWindow * tree, BkWindow * list, BkWindow * view))                        \
  X(BKA_RegisterCommand, std::uint32_t,                                                          \
    (const char* text, int menu_type, BkCommandCallback callback))                               \
  X(BKA_RegisterUICallback, std::uint32_t, (std::uint32_t command, BkUICallback callback))       \
  X(BKA_GetDataFolder, const char*, ())                                                          \
  X(BKA_GetTempFolder, const char*, ())                                                          \
  X(BKA_GetTempFileName, char*, (const char* type))                                              \
  X(BKA_GetCurrentMailBox, char*, ())                                                            \
  X(BKA_SetCurrentMailBox, void, (const char* mailbox))                                          \
  X(BKA_GetCurrentFolder, char*, ())                                                             \
  X(BKA_SetCurrentFolder, void, (const char* folder))                                            \
  X(BKA_GetFolderDisplayName, char*, (const char* folder))                                       \
  X(BKA_SetMessageText, void, (BkWindow window, const char* text))                               \
  X(BKA_GetCurrentMail, char*, ())                                                               \
  X(BKA_SetCurrentMail, void, (const char* mail_id))                                             \
  X(BKA_GetNextMail, int, (int start, char* buffer, int size, int unread_only))                  \
  X(BKA_SetSel, void, (const char* mail_id, int select))                                         \
  X(BKA_AppendMessage, int, (const char* folder, const char* data))                              \
  X(BKA_MoveSelectedMessages, int, (const char* folder, int copy))                               \
  X(BKA_GetStatus, std::uint32_t, (const char* mail_id))                                         \
  X(BKA_SetStatus, std::uint32_t, (const char* mail_id, std::uint32_t set, std::uint32_t reset)) \
  X(BKA_ComposeMail, BkWindow, (const char* url))                                                \
  X(BKA_GetCharSet, int, (const char* mail_id, char* buffer, int size))                          \
  X(BKA_GetSource, char*, (const char* mail_id))                                                 \
  X(BKA_SetSource, void, (const char* mail_id, const char* source))                              \
  X(BKA_GetHeader, char*, (const char* mail_id))                                                 \
  X(BKA_GetText, char*, (char* mime_type, int size))                                             \
  X(BKA_SetText, void, (int mode, const char* text))                                             \
  X(BKA_GetSpecifiedHeader, void, (const char* header, char* buffer, int size))                  \
  X(BKA_SetSpecifiedHeader, void, (const char* header, const char* value))                       \
  X(BKA_CompGetCharSet, int, (BkWindow window, char* buffer, int size))                          \
  X(BKA_CompGetSource, char*, (BkWindow window))                                                 \
  X(BKA_CompSetSource, void, (BkWindow window, const char* source))                              \
  X(BKA_CompGetHeader, char*, (BkWindow window))                                                 \
  X(BKA_CompGetSpecifiedHeader, void,                                                            \
    (BkWindow window, const char* header, char* buffer, int size))                               \
  X(BKA_CompSetSpecifiedHeader, void, (BkWindow window, const char* header, const char* value))  \
  X(BKA_CompGetText, char*, (BkWindow window, char* mime_type, int size))                        \
  X(BKA_CompSetText, void, (BkWindow window, int mode, const char* text))                        \
  X(BKA_CompAttachFile, void, (BkWindow window, const char* path, const char* mime_type))        \
  X(BKA_Alloc, void*, (std::uint32_t size))                                                      \
  X(BKA_ReAlloc, void*, (void* block, std::uint32_t size))                                       \
  X(BKA_Free, void, (void* block))                                                               \
  X(BKA_ISO_2022_JP, char*, (const char* text, int to_host))                                     \
  X(BKA_ISO_2022_KR, char*, (const char* text, int to_host))                                     \
  X(BKA_HZ_GB2312, char*, (const char* text, int to_host))                                       \
  X(BKA_ISO_8859_2, char*, (const char* text, int to_host))                                      \
  X(BKA_EUC_JP, char*, (const char* text, int to_host))                                          \
  X(BKA_UTF_7, char*, (const char* text, int to_host))                                           \
  X(BKA_UTF_8, char*, (const char* text, int to_host))                                           \
  X(BKA_B64Convert, int, (const char* out_file, const char* in_file, int encode))                \
  X(BKA_QPConvert, int, (const char* out_file, const char* in_file, int encode))                 \
  X(BKA_MIMEHeader, char*, (const char* text, char* charset, int charset_size, int header))      \
  X(BKA_SerializeRcpts, char*, (const char* recipients))                                         \
  X(BKA_Connect, int, (int connect))                                                             \
  X(BKA_NextUnread, int, (int back_scroll, int go_next))

// The host version from which on BKA_SetStatus is required.
inline constexpr const char* kLowestVersionNeedingSetStatus = "2.00.06";

class CBeckyAPI {
 public:
#define QUENDRIX_BKA_POINTER(name, result, params) result(QUENDRIX_STDCALL* name) params = nullptr;
  QUENDRIX_BKA_FUNCTIONS(QUENDRIX_BKA_POINTER)
#undef QUENDRIX_BKA_POINTER
  // Not the host API, and null in the mail program: a host that renders
  // several mails at once in processes of its own (the stand-in host's
  // workers) exports it to hear that the render has written its pictures,
  // so that it can let the next mail name its own; their names depend on
  // the files already in the folder.
  void(QUENDRIX_STDCALL* QUENDRIX_PicturesPlaced)() = nullptr;
  // The host program's module; null while unbound.
  platform::ModuleHandle Module = nullptr;

  // Resolves every function from the main program and tests the host
  // version. Already bound: true. A missing function other than
  // BKA_SetStatus and BKA_NextUnread, or a host of version "2.00.06" or
  // later (or of 8 or more characters) without BKA_SetStatus: false, and
  // the module handle goes back to null; pointers resolved so far stay.
  // QUENDRIX_PicturesPlaced is taken where the program offers it.
  bool Bind();
};

// The one binding object of the process.
extern CBeckyAPI BeckyApi;

}  // namespace quendrix
