/*
 * Replaces an output file in one step: bytes go to a .part file beside the target, which Finish
 * flushes and renames over it, so a failed write leaves the old content in place. For a device or
 * pipe, Open keeps the handle and Write sends the bytes straight to it. A .part file holds a
 * pending slot while it exists, and the console handler deletes the files in those slots under the
 * lock the writers share. Open has to come first, as it creates the state that Write and Finish
 * use; a stream destroyed before Finish deletes its .part file.
 */
#include <windows.h>

#include <algorithm>

#include "host/hostsystem.h"
#include "host/outputfile.h"
#include "host/pendingfiles.h"

namespace quendrix::host {

namespace {

// The console handler runs on a thread of its own: the lock keeps it from
// removing the hidden files while one is being made or renamed into place.
CRITICAL_SECTION& PendingLock() {
  static CRITICAL_SECTION lock = [] {
    CRITICAL_SECTION made;
    InitializeCriticalSection(&made);
    return made;
  }();
  return lock;
}

class PendingHeld {
 public:
  PendingHeld() { EnterCriticalSection(&PendingLock()); }
  ~PendingHeld() { LeaveCriticalSection(&PendingLock()); }
  PendingHeld(const PendingHeld&) = delete;
  PendingHeld& operator=(const PendingHeld&) = delete;
};

// Ctrl-C is SIGINT (2), Ctrl-Break SIGBREAK (21), a closed console SIGHUP.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const UINT status = event == CTRL_C_EVENT       ? 128 + 2
                      : event == CTRL_BREAK_EVENT ? 128 + 21
                                                  : 128 + 1;
  // Never released: the process ends with the lock held, so no thread can create or rename another
  // file after the removal.
  EnterCriticalSection(&PendingLock());
  // Opened with FILE_SHARE_DELETE, the file goes when its handle closes.
  RemovePendingFiles([](const char* path) { DeleteFileA(path); });
  ExitProcess(status);
}

bool Fail(std::string& reason) {
  reason = LastErrorText();
  return false;
}

bool WriteHandle(HANDLE file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile counts in a DWORD, so pieces stay at 1 MiB or less: 2.5 MiB goes out as 1048576,
    // 1048576 and 524288 bytes.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD wrote = 0;
    if (WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) == 0 || wrote != chunk)
      return false;
    done += wrote;
  }
  return true;
}

// A new file beside a target, under a name no one else has; removed again
// unless it was renamed over its target.
class HiddenFile {
 public:
  HiddenFile() = default;
  HiddenFile(const HiddenFile&) = delete;
  HiddenFile& operator=(const HiddenFile&) = delete;
  ~HiddenFile() {
    const PendingHeld held;
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    // slot_ is -1 once RenameOver has succeeded, so a file that got its final name is kept. The
    // slot points into path_ and must be freed before that string dies.
    if (slot_ >= 0) {
      DeleteFileA(path_.c_str());
      ReleasePendingSlot(slot_);
    }
  }

  bool Make(const std::string& target, std::string& reason) {
    const std::string folder = ParentFolder(target);
    const std::string base = target.substr(folder.empty() ? 0 : folder.size() + 1);
    // Held from before the file is created until Register has its slot, so an interrupt cannot
    // fall between the two and leave the file behind.
    const PendingHeld held;
    for (DWORD attempt = 0; attempt < 100; ++attempt) {
      // At tick 5000123 the target a.txt gets a.txt.123.part, and after a clash a.txt.8042.part.
      path_ = (folder.empty() ? "" : (folder.back() == '\\' ? folder : folder + "\\")) + base +
              "." + std::to_string((GetTickCount() + attempt * 7919) % 1000000) + ".part";
      file_ = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ != INVALID_HANDLE_VALUE) return Register(reason);
      if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return Fail(reason);
  }

  // A piece of a file written as it comes; Write the last (or only) one.
  bool Append(std::string_view bytes, std::string& reason) {
    return WriteHandle(file_, bytes) || Fail(reason);
  }

  bool Write(std::string_view bytes, std::string& reason) {
    // Flushed before the rename, so that the target's name is not given to data still in the
    // system's cache.
    const bool ok = WriteHandle(file_, bytes) && FlushFileBuffers(file_) != 0;
    // Read before CloseHandle can replace the last error.
    if (!ok) Fail(reason);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return ok;
  }

  bool RenameOver(const std::string& target, std::string& reason) {
    const PendingHeld held;
    if (MoveFileExA(path_.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
      return Fail(reason);
    ReleasePendingSlot(slot_);
    slot_ = -1;
    return true;
  }

 private:
  // The destructor deletes only a file that has a slot, so without one the file is closed and
  // deleted here.
  bool Register(std::string& reason) {
    slot_ = ClaimPendingSlot(path_.c_str());
    if (slot_ >= 0) return true;
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    DeleteFileA(path_.c_str());
    reason = "too many files written at once";
    return false;
  }

  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  int slot_ = -1;
};

// The file a name leads to, links followed ("\\?\C:\..." made plain
// again); the name itself when it leads to no file yet.
std::string FinalPath(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  char final_path[MAX_PATH + 8] = {};
  const DWORD length =
      GetFinalPathNameByHandleA(file, final_path, sizeof final_path, FILE_NAME_NORMALIZED);
  CloseHandle(file);
  if (length == 0 || length >= sizeof final_path) return path;
  std::string resolved(final_path, length);
  // Tested first because such a path also matches the shorter prefix: \\?\UNC\srv\share\a becomes
  // \\srv\share\a, where cutting four characters would leave UNC\srv\share\a.
  if (resolved.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + resolved.substr(8);
  if (resolved.rfind("\\\\?\\", 0) == 0) return resolved.substr(4);
  return resolved;
}

}  // namespace

struct OutputStream::State {
  std::string target;
  HiddenFile hidden;
  HANDLE device = INVALID_HANDLE_VALUE;  // NUL, CON, a pipe: written straight into
  ~State() {
    if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
  }
};

OutputStream::OutputStream() = default;
OutputStream::~OutputStream() = default;

bool OutputStream::Open(const std::string& path, std::string& reason) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "it is a folder";
    return false;
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
      s.device = file;
      return true;
    }
    // This handle does not share deletion, so left open it would block the rename over the target.
    CloseHandle(file);
  }
  s.target = FinalPath(path);
  return s.hidden.Make(s.target, reason);
}

bool OutputStream::Write(std::string_view bytes, std::string& reason) {
  State& s = *state_;
  if (s.device == INVALID_HANDLE_VALUE) return s.hidden.Append(bytes, reason);
  return WriteHandle(s.device, bytes) || Fail(reason);
}

bool OutputStream::Finish(std::string& reason) {
  State& s = *state_;
  // An empty last write only flushes and closes; if that fails, the rename is skipped and the
  // target stays as it was.
  if (s.device == INVALID_HANDLE_VALUE)
    return s.hidden.Write("", reason) && s.hidden.RenameOver(s.target, reason);
  CloseHandle(s.device);
  s.device = INVALID_HANDLE_VALUE;
  return true;
}

bool ProbeFolder(const std::string& folder, std::string& reason) {
  HiddenFile probe;
  // folder is joined as it stands, so it has to end in a separator; the destructor deletes the
  // probe on return.
  return probe.Make(folder + ".quendrix-host-probe", reason);
}

void RemoveTemporaryFilesOnInterrupt() {
  PendingLock();
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
}

}  // namespace quendrix::host
