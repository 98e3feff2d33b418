// What the stand-in host needs of the operating system besides the platform
// seam: folders, its own place, the terminal, and watching message boxes.
// Paths are ANSI bytes, as the plug-in sees them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::host {

// '\' on Windows, '/' elsewhere.
char PathSeparator();
bool IsFolder(const std::string& path);
// The path made absolute against the current folder; as given when it
// cannot be (picture paths in the mail must not depend on where one stands).
std::string AbsolutePath(const std::string& path);
// Makes the folder and the missing ones above it; true if it exists after,
// else false with the system's reason for the first one that could not be
// made. With private_folder the folder itself (not those above it) is made
// for this user alone (0700 on POSIX).
bool MakeFolders(const std::string& path, std::string& reason, bool private_folder = false);
// The folder part of a path, without its trailing separator; "" for none.
std::string ParentFolder(const std::string& path);

// What a folder walk found: the files under a folder, its sub-folders'
// included, each folder's entries in byte order of their names, a
// sub-folder's files where its name sorts.
struct FolderWalk {
  std::vector<std::string> files;
  // "FOLDER: reason" for each folder that could not be listed.
  std::vector<std::string> unreadable;
  // Folders reached a second time (through a link): skipped, so that a link
  // back to a folder above cannot walk for ever.
  std::vector<std::string> repeated;
};
FolderWalk WalkFolder(const std::string& folder);
// The names in a folder (given with its trailing separator) but "." and
// "..", in byte order. False with the system's reason when it cannot be read.
bool SortedFolderEntries(const std::string& folder, std::vector<std::string>& names,
                         std::string& reason);
// Which folder a path leads to, links followed: equal for the same folder.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator<(const FolderIdentity& other) const {
    return device != other.device ? device < other.device : index < other.index;
  }
};
bool IdentifyFolder(const std::string& path, FolderIdentity& identity);

// Where the plug-in module at this path keeps its settings: the path with its
// last '.' part replaced by ".ini", and the template beside it.
std::string SettingsPathOf(const std::string& module);
std::string TemplatePathOf(const std::string& module);
// Why the file cannot be written (made, when missing); "" when it can.
std::string WhyNotWritable(const std::string& path);

// The system's words for the last failed call ("Permission denied").
std::string LastErrorText();
// Makes the folder private to this user when missing (0700 on POSIX). An
// existing one must be a real folder of this user that nobody else can
// write into; otherwise the problem is returned. "" when all is well.
std::string MakePrivateFolder(const std::string& path);
// All of standard input, byte for byte.
bool ReadStandardInput(std::string& bytes, std::string& reason);
// Standard output's bytes reached their file: flushed and closed. False with
// the reason when any write on the way failed.
bool CloseStandardOutput(std::string& reason);
// The system's temporary folder, ending with the path separator.
std::string SystemTempFolder();
// The default folder for the pictures, this user's own: on POSIX
// $XDG_RUNTIME_DIR/quendrix-host, else quendrix-host-UID in the system's
// temporary folder; on Windows quendrix-host in the user's temporary folder.
std::string DefaultTempFolder();
// How DefaultTempFolder chooses, in words for --help.
std::string DefaultTempFolderRule();
// Under a UTF-8 locale (LC_ALL, LC_CTYPE, LANG) the plug-in plays the
// UTF-8 code page (65001), so that picture names in any script are written
// as they are, unless QUENDRIX_ANSI_CODEPAGE names one. Windows keeps the
// system's ANSI code page.
void ChooseCodePage();
// The folder of the running program, ending with the path separator.
std::string ProgramFolder();
// The file name of the plug-in module on this system.
std::string ModuleFileName();
bool StandardErrorIsTerminal();
bool StandardInputIsTerminal();
// The path as the last part of a file: URL ("file:///C:/a%20b.png").
std::string FileUrl(const std::string& path);

// Reports every message box of this thread from now on: the host records
// and prints it. With close_boxes, each box is closed as soon as it shows.
void WatchMessageBoxes(bool close_boxes);
// While a modal dialog with this caption is shown by this thread, presses
// its OK button once (test mode for setup). Stops when the dialog is gone.
void PressOkWhenShown(const std::string& caption);
void StopPressingOk();

}  // namespace quendrix::host
