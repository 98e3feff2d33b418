// What the stand-in host needs of the operating system besides the platform
// seam: folders, its own place, the terminal, and watching message boxes.
// Paths are ANSI bytes, as the plug-in sees them.
#pragma once

#include <string>
#include <vector>

namespace quendrix::host {

// '\' on Windows, '/' elsewhere.
char PathSeparator();
bool IsFolder(const std::string& path);
// The path made absolute against the current folder; as given when it
// cannot be (picture paths in the mail must not depend on where one stands).
std::string AbsolutePath(const std::string& path);
// Makes the folder and the missing ones above it; true if it exists after.
bool MakeFolders(const std::string& path);
// The files under a folder, its sub-folders' included, each folder's entries
// in byte order of their names, a sub-folder's files where its name sorts.
std::vector<std::string> ListFilesRecursively(const std::string& folder);
// The names in a folder (given with its trailing separator) but "." and
// "..", in byte order.
std::vector<std::string> SortedFolderEntries(const std::string& folder);
// The system's temporary folder, ending with the path separator.
std::string SystemTempFolder();
// The folder of the running program, ending with the path separator.
std::string ProgramFolder();
// The file name of the plug-in module on this system.
std::string ModuleFileName();
bool StandardErrorIsTerminal();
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
