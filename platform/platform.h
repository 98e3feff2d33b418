// The one seam between Quendrix and the operating system. Everything below
// plugin/ and host/ reaches the OS only through these functions; there is a
// Windows implementation (*_win.cpp) and a POSIX one (*_posix.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quendrix::platform {

// --- Clock --------------------------------------------------------------
// Milliseconds since an arbitrary start, wrapping to 0 after 2^32 ms.
std::uint32_t TickCount();
void SleepMilliseconds(std::uint32_t milliseconds);
// The local offset from UTC in force at the moment of the call, in minutes
// east (UTC+09:00 is +540), daylight saving included when it is in force.
std::int32_t LocalUtcOffsetMinutes();

// --- Code page ----------------------------------------------------------
// The system's ANSI code page number (1252 for Western Europe, 936 for GBK).
// POSIX has none; it is 1252 unless QUENDRIX_ANSI_CODEPAGE names another.
// Read once, at the first call: the code page of a Windows process does not
// change while it runs, and the variable is read as the process found it.
std::uint32_t AnsiCodePage();
// Makes the next AnsiCodePage read QUENDRIX_ANSI_CODEPAGE again, for a
// program that changed it to play another system (tests). Nothing on Windows.
void RereadAnsiCodePage();

// --- Text comparison ----------------------------------------------------
// The system's locale-aware comparison of ANSI texts (lstrcmpA, lstrcmpiA):
// below, at or above zero as a sorts before, with or after b. POSIX has no
// ANSI locale of its own; there the C library's collation stands in.
int AnsiCompare(const std::string& a, const std::string& b);
int AnsiCompareText(const std::string& a, const std::string& b);

// --- Messages -----------------------------------------------------------
// A modal message box with an OK button. The text is in the ANSI code page.
void ShowMessage(const std::string& ansi_text);
// Tests replace the message box; an empty function restores it.
using MessageSink = std::function<void(const std::string& ansi_text)>;
void SetMessageSink(MessageSink sink);
// A message text for a UTF-8 terminal or log. The plug-in's texts are ASCII
// or GBK bytes, so a Western code page (1252), or UTF-8 (65001), in which
// they would read as nothing, is read as GBK; any other ANSI code page is
// read as itself. Bytes the code page lacks become '?'.
std::string MessageTextToUtf8(const std::string& ansi_text);
inline bool ReadsMessagesAsGbk(std::uint32_t code_page) {
  return code_page == 1252 || code_page == 65001;
}
// The name of the handler a program exports to receive every message box of
// its modules instead of the system (on POSIX there is no message box):
//   extern "C" void QUENDRIX_MessageBox(const char* ansi_text);
// (stdcall on 32-bit Windows, like the host's functions). Without one, the
// text goes to standard error on POSIX and into a message box on Windows.
inline constexpr const char* kMessageBoxHandlerName = "QUENDRIX_MessageBox";
// The name of the handler a program exports to hear which file WriteNewFile
// could not write and the system's reason, beside the plug-in's own
// message, which names neither (stdcall on 32-bit Windows too):
//   extern "C" void QUENDRIX_FileError(const char* path, const char* reason);
// Without one, nothing more is said.
inline constexpr const char* kFileErrorHandlerName = "QUENDRIX_FileError";

// --- Diagnostics --------------------------------------------------------
// The reason a failure had, for whoever looks into it: the user sees only
// the fixed text of a message box. On Windows it goes to the debugger
// (OutputDebugStringA). A program that exports the handler
//   extern "C" void QUENDRIX_Diagnostic(const char* text);
// (stdcall on 32-bit Windows) gets it as well: the stand-in host shows it on
// standard error under --debug. Elsewhere nothing shows it.
void Diagnose(const std::string& text);
// Diagnose for the failure being handled, as "doing: reason" (the reason is
// what() of a std::exception). Only inside a catch block; never throws.
void DiagnoseCurrentFailure(const char* doing) noexcept;
// Tests replace where diagnostics go; an empty function restores it.
using DiagnosticSink = std::function<void(const std::string& text)>;
void SetDiagnosticSink(DiagnosticSink sink);
inline constexpr const char* kDiagnosticHandlerName = "QUENDRIX_Diagnostic";

// --- INI profile --------------------------------------------------------
// Reads a key the way GetPrivateProfileStringA does: the default when the
// file, section or key is missing; section and key names ignore ASCII case;
// the value is cut to buffer_size - 1 bytes.
std::string ProfileReadString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& default_value,
                              std::size_t buffer_size);
// Writes a key, creating the file, section and key as needed and keeping the
// file's other lines. False when the file cannot be written.
bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

// --- Files --------------------------------------------------------------
// Creates or replaces the file with exactly these bytes.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// What WriteNewFile met at its path.
enum class NewFile {
  NF_CREATED,  // the file was made and holds the bytes
  NF_SAME,     // a plain file with exactly these bytes was there already
  NF_TAKEN,    // something else is there: another file, a link, a device
  NF_FAILED,   // the file could not be made or written (nothing is left behind),
               // or a folder stands where the file belongs
};
// Writes the bytes to a new file, never into or through anything already at
// the path: an existing file is not replaced, and a link (or reparse point)
// or device is neither followed nor opened for writing. A folder that
// outlives one mail may hold another mail's file under the same name.
NewFile WriteNewFile(const std::string& path, const std::string& bytes);
bool ReadWholeFile(const std::string& path, std::string& bytes);
// True when anything exists at the path, even if it cannot be read.
bool FileExists(const std::string& path);
// Whether the file system takes names as UTF-8 (POSIX) rather than in the
// ANSI code page (Windows). Callers holding an ANSI name convert it first
// when this is true, so that the name on disk reads the same to a browser.
bool FileNamesAreUtf8();
// The system's words for the last failed call ("Permission denied"), in
// English on Windows too, without a closing period.
std::string LastErrorText();

// --- Memory -------------------------------------------------------------
// Advice that a large buffer about to be filled is best backed by large
// pages, so that filling it costs a few page faults instead of one per
// 4 KiB. The bytes and their address do not change; where the system has no
// such pages, or the buffer is small, nothing happens.
void AdviseLargeBuffer(void* data, std::size_t size);
// A large buffer of size bytes filled up to used, and not beyond for now: the
// memory beyond used goes back to the system (reading it gives zeros, writing
// it takes memory anew). The large page that used ends in would otherwise
// keep up to 2 MiB that nothing uses. Nothing happens where the system cannot.
void ReleaseLargeBufferTail(void* data, std::size_t used, std::size_t size);

// --- Modules ------------------------------------------------------------
using ModuleHandle = void*;
// The process's main executable; null if it cannot be had.
ModuleHandle MainModule();
// The named procedure of a module, or null.
void* FindProcedure(ModuleHandle module, const char* name);
// The full path of the module that contains this code (the plug-in DLL).
std::string OwnModulePath();

// Why LoadPlugInModule gave no module.
enum class LoadFailure { LF_NONE, LF_NOT_LOADABLE, LF_REFUSED };
// Loads a plug-in module and runs its entry point with the process-attach
// reason, as the Windows loader does (on POSIX the module's exported DllMain
// is called here, after dlopen). A false answer unloads it again: null with
// LF_REFUSED. A file that is no module, or a module without an entry point on
// POSIX: null with LF_NOT_LOADABLE. `reason` says what the system said.
ModuleHandle LoadPlugInModule(const std::string& path, LoadFailure& failure, std::string& reason);
// Runs the entry point with the process-detach reason and unloads the module.
void UnloadPlugInModule(ModuleHandle module);

// --- Menus ----------------------------------------------------------------
using MenuHandle = void*;
struct MenuItem {
  std::uintptr_t id = 0;
  std::uint32_t flags = 0;
  std::string text;  // ANSI bytes
};
// An empty popup menu, owned by the caller until DestroyMenuHandle.
MenuHandle CreateMenuHandle();
void DestroyMenuHandle(MenuHandle menu);
// AppendMenuA with a string item: flags 0 is an enabled, unchecked string.
bool AppendMenuString(MenuHandle menu, std::uint32_t flags, std::uintptr_t id,
                      const std::string& ansi_text);
// The menu's items in order, as the menu itself reports them.
std::vector<MenuItem> ListMenuItems(MenuHandle menu);

}  // namespace quendrix::platform
