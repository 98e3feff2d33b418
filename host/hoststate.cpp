/*
 * Holds the single HostState of the process, resets its per-mail part, and counts the text blocks
 * handed out.
 */
#include "host/hoststate.h"

#include <cstdlib>
#include <cstring>

namespace quendrix::host {

HostState& Host() {
  static HostState state;
  return state;
}

void HostState::ShowMail(std::string id, std::string source) {
  mail_id = std::move(id);
  mail_source = std::move(source);
  source_lent = false;  // a block never given back stays counted in blocks_out
  new_source.reset();
  source_set = false;
  sink_ok = true;
  messages.clear();
  // Pointers into texts kept for the previous mail become invalid here.
  kept_texts.clear();
}

char* AllocText(const std::string& text) {
  // The extra byte holds the terminating zero. A failed allocation is not counted.
  auto* block = static_cast<char*>(std::malloc(text.size() + 1));
  if (block == nullptr) return nullptr;
  std::memcpy(block, text.c_str(), text.size() + 1);
  ++Host().blocks_out;
  return block;
}

}  // namespace quendrix::host
