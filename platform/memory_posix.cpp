#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/platform.h"

namespace quendrix::platform {

namespace {

// Below two large pages the advice cannot cover a whole one.
constexpr std::size_t kSmallestAdvised = 4 * 1024 * 1024;

// madvise of the whole pages within bytes from to to of data; advice only, so
// a kernel that refuses it leaves the buffer as it was.
void AdviseInnerPages(void* data, std::size_t from, std::size_t to, int advice) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + from + page - 1) / page * page;
  const std::uintptr_t last = (begin + to) / page * page;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, advice);
}

}  // namespace

void AdviseLargeBuffer(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  if (data == nullptr || size < kSmallestAdvised) return;
  AdviseInnerPages(data, 0, size, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

void ReleaseLargeBufferTail(void* data, std::size_t used, std::size_t size) {
#ifdef MADV_HUGEPAGE
  if (data == nullptr || size < kSmallestAdvised || used >= size) return;
  AdviseInnerPages(data, used, size, MADV_DONTNEED);
#else
  (void)data;
  (void)used;
  (void)size;
#endif
}

}  // namespace quendrix::platform
