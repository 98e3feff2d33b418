#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "platform.h"

namespace quendrix::platform {

// True for anything at the path, readable or not: a file that cannot be read
// (or a folder in its place) is a failure to report, not a missing file.
bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileNamesAreUtf8() {
  return false;
}

namespace {

// Reads what the file holds into one buffer sized from what it said it
// held; a file that grows meanwhile still comes whole.
bool ReadOpenFile(HANDLE file, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t want = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(want), &got, nullptr)) return false;
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  // Whatever the file gained since it was measured.
  char more[4096];
  while (true) {
    DWORD got = 0;
    if (!ReadFile(file, more, sizeof more, &got, nullptr)) return false;
    if (got == 0) return true;
    bytes.append(more, got);
  }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS: it fails here.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != 0 &&
            static_cast<unsigned long long>(size.QuadPart) <= SIZE_MAX / 2;
  std::string read_bytes;
  try {
    ok = ok && ReadOpenFile(file, static_cast<std::size_t>(size.QuadPart), read_bytes);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  CloseHandle(file);
  if (ok) bytes.swap(read_bytes);
  return ok;
}

}  // namespace quendrix::platform
