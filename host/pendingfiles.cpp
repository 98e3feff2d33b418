/*
 * Keeps a fixed table of borrowed path pointers, where null marks a free slot, and passes the ones
 * in use to a removal function.
 */
#include "host/pendingfiles.h"

namespace quendrix::host {

namespace {
constexpr int kSlots = 4;
const char* volatile pending[kSlots] = {};
}  // namespace

int ClaimPendingSlot(const char* path) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (pending[slot] != nullptr) continue;
    pending[slot] = path;
    return slot;
  }
  return -1;
}

void ReleasePendingSlot(int slot) {
  // The -1 of a failed claim is ignored.
  if (slot >= 0 && slot < kSlots) pending[slot] = nullptr;
}

void RemovePendingFiles(void (*remove)(const char* path)) {
  for (const char* volatile& path : pending) {
    if (path != nullptr) remove(path);
  }
}

}  // namespace quendrix::host
