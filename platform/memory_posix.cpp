#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/platform.h"

namespace quendrix::platform {

namespace {

// Below two large pages the advice cannot cover a whole one.
constexpr std::size_t kSmallestAdvised = 4 * 1024 * 1024;

}  // namespace

void AdviseLargeBuffer(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  if (data == nullptr || size < kSmallestAdvised) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + size) / page * page;
  if (last <= first) return;
  // Only advice: a kernel without transparent large pages refuses it, and
  // the buffer works as before.
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace quendrix::platform
