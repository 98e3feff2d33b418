// Replaces the program's operator new so that a test can make allocations
// fail on purpose. Include it in exactly one source file of a test program:
// it defines the replacement functions, which a program may have only once.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace quendrix::failing_allocator {

// Allocations that still succeed before one fails; negative: none fails.
inline long long allocations_left = -1;
// With lasting, every allocation after the failing one fails too (memory
// that stays exhausted); otherwise only that one does.
inline bool lasting = false;
// Set when an allocation was made to fail.
inline bool failed = false;
// Every allocation made, counted whether or not it fails.
inline long long allocations_made = 0;

inline void* Allocate(std::size_t size) {
  ++allocations_made;
  if (allocations_left == 0) {
    failed = true;
    if (!lasting) allocations_left = -1;
    throw std::bad_alloc();
  }
  if (allocations_left > 0) --allocations_left;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace quendrix::failing_allocator

void* operator new(std::size_t size) {
  return quendrix::failing_allocator::Allocate(size);
}
void* operator new[](std::size_t size) {
  return quendrix::failing_allocator::Allocate(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
