// The host's plug-in API, exported by name from the program. The functions
// that rendering uses really work on the shown mail; the others answer
// inertly (null, zero, nothing done). Test builds of the host leave some out
// to play older or broken hosts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "codec/mimeinln.h"
#include "host/errorlines.h"
#include "host/hoststate.h"

using quendrix::BkCommandCallback;
using quendrix::BkUICallback;
using quendrix::BkWindow;
using quendrix::host::AllocText;
using quendrix::host::Host;
using quendrix::host::HostState;

namespace {
// With --trace-calls every call of the plug-in into the host is a line on
// standard error: "call: BKA_GetSource".
void Trace(const char* name) {
  if (Host().trace_calls) quendrix::host::WriteErrorLine(std::string("call: ") + name);
}
}  // namespace

#if defined(_WIN32)
#define BKA_EXPORT extern "C" __declspec(dllexport)
#else
#define BKA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Not the host API: the plug-in hands this the reason of each failure that it
// reports with a fixed message (see platform.h). With --debug it is a line
// on standard error.
BKA_EXPORT void QUENDRIX_STDCALL QUENDRIX_Diagnostic(const char* text) {
  if (!Host().debug) return;
  quendrix::host::WriteErrorLine(std::string("debug: ") + (text != nullptr ? text : ""));
}

// Not the host API either: the plug-in says that the render in progress
// has written every picture it writes (see beckyapi.h).
BKA_EXPORT void QUENDRIX_STDCALL QUENDRIX_PicturesPlaced() {
  if (Host().pictures_placed) Host().pictures_placed();
}

BKA_EXPORT const char* QUENDRIX_STDCALL BKA_GetVersion() {
  Trace("BKA_GetVersion");
  return Host().version.c_str();
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_Command(BkWindow, const char*) {
  Trace("BKA_Command");
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_GetWindowHandles(BkWindow* main, BkWindow* tree, BkWindow* list,
                                                     BkWindow* view) {
  Trace("BKA_GetWindowHandles");
  for (BkWindow* window : {main, tree, list, view}) {
    if (window != nullptr) *window = nullptr;
  }
  return 1;
}
BKA_EXPORT std::uint32_t QUENDRIX_STDCALL BKA_RegisterCommand(const char* text, int menu_type,
                                                              BkCommandCallback callback) {
  Trace("BKA_RegisterCommand");
  auto& commands = Host().commands;
  const auto id = static_cast<std::uint32_t>(40000 + commands.size());
  commands.push_back({text != nullptr ? text : "", menu_type, callback, id});
  return id;
}
BKA_EXPORT std::uint32_t QUENDRIX_STDCALL BKA_RegisterUICallback(std::uint32_t, BkUICallback) {
  Trace("BKA_RegisterUICallback");
  return 0;
}
BKA_EXPORT const char* QUENDRIX_STDCALL BKA_GetDataFolder() {
  Trace("BKA_GetDataFolder");
  return Host().temp_folder.c_str();
}
BKA_EXPORT const char* QUENDRIX_STDCALL BKA_GetTempFolder() {
  Trace("BKA_GetTempFolder");
  if (Host().before_pictures) Host().before_pictures();
  return Host().temp_folder.c_str();
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetTempFileName(const char*) {
  Trace("BKA_GetTempFileName");
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetCurrentMailBox() {
  Trace("BKA_GetCurrentMailBox");
  return AllocText(Host().mailbox);
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetCurrentMailBox(const char*) {
  Trace("BKA_SetCurrentMailBox");
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetCurrentFolder() {
  Trace("BKA_GetCurrentFolder");
  return AllocText(Host().folder);
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetCurrentFolder(const char*) {
  Trace("BKA_SetCurrentFolder");
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetFolderDisplayName(const char*) {
  Trace("BKA_GetFolderDisplayName");
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetMessageText(BkWindow, const char*) {
  Trace("BKA_SetMessageText");
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetCurrentMail() {
  Trace("BKA_GetCurrentMail");
  return AllocText(Host().mail_id);
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetCurrentMail(const char*) {
  Trace("BKA_SetCurrentMail");
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_GetNextMail(int, char*, int, int) {
  Trace("BKA_GetNextMail");
  return -1;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetSel(const char*, int) {
  Trace("BKA_SetSel");
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_AppendMessage(const char*, const char*) {
  Trace("BKA_AppendMessage");
  return 0;
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_MoveSelectedMessages(const char*, int) {
  Trace("BKA_MoveSelectedMessages");
  return 0;
}
BKA_EXPORT std::uint32_t QUENDRIX_STDCALL BKA_GetStatus(const char*) {
  Trace("BKA_GetStatus");
  return 0;
}
#if !defined(QUENDRIX_HOST_OMIT_SET_STATUS)
BKA_EXPORT std::uint32_t QUENDRIX_STDCALL BKA_SetStatus(const char*, std::uint32_t, std::uint32_t) {
  Trace("BKA_SetStatus");
  return 0;
}
#endif
BKA_EXPORT BkWindow QUENDRIX_STDCALL BKA_ComposeMail(const char*) {
  Trace("BKA_ComposeMail");
  return nullptr;
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_GetCharSet(const char*, char* buffer, int size) {
  Trace("BKA_GetCharSet");
  if (buffer == nullptr || size <= 0) return 0;
  const std::string& charset = Host().charset;
  const std::size_t length = std::min(charset.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, charset.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetSource(const char* mail_id) {
  Trace("BKA_GetSource");
  const std::string id = mail_id != nullptr ? mail_id : "";
  if (id != Host().mail_id && id != "0") return nullptr;
  // As a real host reads the mail into the block it hands out, the shown
  // mail's own bytes are the block; only a second request while that one
  // is out gets a copy.
  HostState& host = Host();
  if (host.source_lent) return AllocText(host.mail_source);
  host.source_lent = true;
  ++host.blocks_out;
  return host.mail_source.data();
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetSource(const char*, const char* source) {
  Trace("BKA_SetSource");
  HostState& host = Host();
  const std::string_view text = source != nullptr ? source : "";
  host.source_set = true;
  if (host.source_sink) {
    host.sink_ok = host.source_sink(text);
  } else {
    host.new_source = std::string(text);
  }
  // The old mail is shown no more: its bytes go unless the plug-in still
  // holds them as its source block (then they go when it gives that back).
  if (!host.source_lent) std::string().swap(host.mail_source);
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetHeader(const char*) {
  Trace("BKA_GetHeader");
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_GetText(char*, int) {
  Trace("BKA_GetText");
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetText(int, const char*) {
  Trace("BKA_SetText");
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_GetSpecifiedHeader(const char*, char* buffer, int size) {
  Trace("BKA_GetSpecifiedHeader");
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_SetSpecifiedHeader(const char*, const char*) {
  Trace("BKA_SetSpecifiedHeader");
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_CompGetCharSet(BkWindow, char* buffer, int size) {
  Trace("BKA_CompGetCharSet");
  return BKA_GetCharSet(nullptr, buffer, size);
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_CompGetSource(BkWindow) {
  Trace("BKA_CompGetSource");
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompSetSource(BkWindow, const char*) {
  Trace("BKA_CompSetSource");
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_CompGetHeader(BkWindow) {
  Trace("BKA_CompGetHeader");
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompGetSpecifiedHeader(BkWindow, const char*, char* buffer,
                                                            int size) {
  Trace("BKA_CompGetSpecifiedHeader");
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompSetSpecifiedHeader(BkWindow, const char*, const char*) {
  Trace("BKA_CompSetSpecifiedHeader");
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_CompGetText(BkWindow, char*, int) {
  Trace("BKA_CompGetText");
  return nullptr;
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompSetText(BkWindow, int, const char*) {
  Trace("BKA_CompSetText");
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_CompAttachFile(BkWindow, const char*, const char*) {
  Trace("BKA_CompAttachFile");
}
BKA_EXPORT void* QUENDRIX_STDCALL BKA_Alloc(std::uint32_t size) {
  Trace("BKA_Alloc");
  void* block = std::malloc(size > 0 ? size : 1);
  if (block != nullptr) ++Host().blocks_out;
  return block;
}
namespace {
// Whether block is the shown mail's own bytes, lent by BKA_GetSource.
bool IsLentSource(const void* block) {
  const HostState& host = Host();
  return host.source_lent && block == host.mail_source.data();
}
// Takes the lent source block back.
void ReturnSource() {
  HostState& host = Host();
  host.source_lent = false;
  --host.blocks_out;
  if (host.source_set) std::string().swap(host.mail_source);
}
}  // namespace

BKA_EXPORT void* QUENDRIX_STDCALL BKA_ReAlloc(void* block, std::uint32_t size) {
  Trace("BKA_ReAlloc");
  // As with realloc, null means a new block; BKA_Alloc does the counting.
  if (block == nullptr) return BKA_Alloc(size);
  if (IsLentSource(block)) {
    // The lent bytes cannot move: the plug-in gets a block of its own.
    const std::string& source = Host().mail_source;
    void* fresh = std::malloc(size > 0 ? size : 1);
    // On failure the loan stands and the old block stays valid, as with realloc.
    if (fresh == nullptr) return nullptr;
    // The extra byte is the terminator. A source of 10 bytes grown to 100 copies 11; shrunk to 4
    // it copies 4, with no terminator. The copy must come before ReturnSource, which may release
    // these bytes.
    std::memcpy(fresh, source.data(), std::min<std::size_t>(size, source.size() + 1));
    ++Host().blocks_out;
    ReturnSource();
    return fresh;
  }
  // The count stays as it is: one block replaces another, or on failure the old one lives on. Size
  // 0 is raised to 1 because realloc with 0 may free the block.
  return std::realloc(block, size > 0 ? size : 1);
}
BKA_EXPORT void QUENDRIX_STDCALL BKA_Free(void* block) {
  Trace("BKA_Free");
  if (block == nullptr) return;
  // Has to be tested before std::free, since the lent bytes belong to a std::string and did not
  // come from malloc.
  if (IsLentSource(block)) {
    ReturnSource();
    return;
  }
  std::free(block);
  --Host().blocks_out;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_ISO_2022_JP(const char*, int) {
  Trace("BKA_ISO_2022_JP");
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_ISO_2022_KR(const char*, int) {
  Trace("BKA_ISO_2022_KR");
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_HZ_GB2312(const char*, int) {
  Trace("BKA_HZ_GB2312");
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_ISO_8859_2(const char*, int) {
  Trace("BKA_ISO_8859_2");
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_EUC_JP(const char*, int) {
  Trace("BKA_EUC_JP");
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_UTF_7(const char*, int) {
  Trace("BKA_UTF_7");
  return nullptr;
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_UTF_8(const char*, int) {
  Trace("BKA_UTF_8");
  return nullptr;
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_B64Convert(const char*, const char*, int) {
  Trace("BKA_B64Convert");
  return 0;
}
BKA_EXPORT int QUENDRIX_STDCALL BKA_QPConvert(const char*, const char*, int) {
  Trace("BKA_QPConvert");
  return 0;
}
// The decoded text of a header value (RFC 2047 words) in the ANSI code
// page; the host keeps it until the next mail, the plug-in never frees it.
BKA_EXPORT char* QUENDRIX_STDCALL BKA_MIMEHeader(const char* text, char* charset, int charset_size,
                                                 int) {
  Trace("BKA_MIMEHeader");
  // No charset is reported: the buffer is only made a valid empty string.
  if (charset != nullptr && charset_size > 0) charset[0] = '\0';
  auto& kept = Host().kept_texts;
  kept.push_back(quendrix::InlineDecode(text != nullptr ? text : "", quendrix::GetCurCP()));
  // The plug-in keeps this pointer while later headers are added, so kept_texts must not move its
  // strings when it grows: a short string's characters may lie inside the string object itself.
  return kept.back().data();
}
BKA_EXPORT char* QUENDRIX_STDCALL BKA_SerializeRcpts(const char*) {
  Trace("BKA_SerializeRcpts");
  return nullptr;
}
#if !defined(QUENDRIX_HOST_OMIT_CONNECT)
BKA_EXPORT int QUENDRIX_STDCALL BKA_Connect(int) {
  Trace("BKA_Connect");
  return 0;
}
#endif
#if !defined(QUENDRIX_HOST_OMIT_SET_STATUS)
BKA_EXPORT int QUENDRIX_STDCALL BKA_NextUnread(int, int) {
  Trace("BKA_NextUnread");
  return 0;
}
#endif
