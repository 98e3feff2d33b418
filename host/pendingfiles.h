// The hidden files the host is writing, for an interrupt to remove: a few
// slots of plain pointers, which a signal handler may read. Callers keep
// interrupts out (blocked signals, a lock) while they change a slot.
#pragma once

namespace quendrix::host {

// Puts path (which must outlive its slot) in a free slot: its number, or -1
// when every slot is taken.
int ClaimPendingSlot(const char* path);
void ReleasePendingSlot(int slot);
// Calls remove for each pending path; safe inside a signal handler.
void RemovePendingFiles(void (*remove)(const char* path));

}  // namespace quendrix::host
