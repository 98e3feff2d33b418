#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "platform/file_error.h"
#include "platform/platform.h"

namespace quendrix::platform {

// True for anything at the path, readable or not: a file that cannot be read
// (or a folder in its place) is a failure to report, not a missing file.
bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileNamesAreUtf8() {
  return false;
}

std::string LastErrorText() {
  const DWORD code = GetLastError();
  char text[512] = {};
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                     MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == '.' || text[length - 1] == ' ')) {
    --length;
  }
  if (length == 0) return "system error " + std::to_string(code);
  return std::string(text, length);
}

namespace {
std::string ErrorTextOf(DWORD code) {
  SetLastError(code);
  return LastErrorText();
}
}  // namespace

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

namespace {

bool WriteAll(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t want = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    DWORD put = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(want), &put, nullptr) || put == 0)
      return false;
    done += put;
  }
  return true;
}

// Whether what is at path is a plain file on disk (not a reparse point,
// which FILE_FLAG_OPEN_REPARSE_POINT opens itself rather than its target)
// holding exactly bytes.
bool HoldsSameBytes(const std::string& path, const std::string& bytes) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const DWORD odd = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
  bool same =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & odd) == 0 &&
      ((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) == bytes.size();
  char chunk[4096];
  std::size_t at = 0;
  while (same) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      same = false;
      break;
    }
    if (got == 0) {
      same = at == bytes.size();
      break;
    }
    same = at + got <= bytes.size() && bytes.compare(at, got, chunk, got) == 0;
    at += got;
  }
  CloseHandle(file);
  return same;
}

}  // namespace

// CREATE_NEW refuses any name that exists, a link or junction included, so
// nothing is ever written through one.
NewFile WriteNewFile(const std::string& path, const std::string& bytes) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A folder of that name answers "access denied" rather than "exists";
    // a folder (not a junction) where a file belongs is a broken folder to
    // report, not a name to pass by.
    const bool exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                        (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES);
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (folder) {
      detail::ReportFileError(path, "it is a folder");
      return NewFile::NF_FAILED;
    }
    if (!exists) {
      detail::ReportFileError(path, ErrorTextOf(error));
      return NewFile::NF_FAILED;
    }
    return HoldsSameBytes(path, bytes) ? NewFile::NF_SAME : NewFile::NF_TAKEN;
  }
  const bool written = WriteAll(file, bytes);
  const DWORD write_error = GetLastError();
  if (CloseHandle(file) && written) return NewFile::NF_CREATED;
  const DWORD error = written ? GetLastError() : write_error;
  DeleteFileA(path.c_str());
  detail::ReportFileError(path, ErrorTextOf(error));
  return NewFile::NF_FAILED;
}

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
