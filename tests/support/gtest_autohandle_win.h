// Forced into the 32-bit Windows build of googletest, which is built without
// threads (see cmake/GTestSetup.cmake): its death tests still own process
// and pipe handles through this class, which googletest declares only for
// its threaded build on Windows.
#pragma once

#include <windows.h>

namespace testing::internal {

class AutoHandle {
 public:
  typedef void* Handle;
  AutoHandle() = default;
  explicit AutoHandle(Handle handle) : handle_(handle) {}
  ~AutoHandle() { Reset(); }
  AutoHandle(const AutoHandle&) = delete;
  AutoHandle& operator=(const AutoHandle&) = delete;

  Handle Get() const { return handle_; }
  void Reset() { Reset(INVALID_HANDLE_VALUE); }
  void Reset(Handle handle) {
    if (handle == handle_) return;
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace testing::internal
