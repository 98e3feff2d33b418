// TMimePart: copying subtrees, walking the tree, and new boundaries.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "mime/mimepart.h"
#include "platform/platform.h"
#include "util/datetime.h"
#include "util/strutil.h"

namespace quendrix {

void TMimePart::AssignSubParts(const TMimePart& value) {
  std::vector<std::pair<TMimePart*, const TMimePart*>> pending{{this, &value}};
  while (!pending.empty()) {
    const auto [target, source] = pending.back();
    pending.pop_back();
    target->Assign(*source);
    // Counted first: copying a part into itself must not copy its copies.
    const int count = source->GetSubPartCount();
    for (int i = 0; i < count; ++i)
      pending.emplace_back(target->AddSubPart(), source->GetSubPart(i));
  }
}

bool SealsItsContent(const TMimePart& part) {
  if (part.IsEncodedMessage()) return true;
  if (SameText(part.Primary(), "multipart"))
    return SameText(part.Secondary, "signed") || SameText(part.Secondary, "encrypted");
  return SameText(part.Primary(), "application") &&
         (SameText(part.Secondary, "pkcs7-mime") || SameText(part.Secondary, "x-pkcs7-mime"));
}

void TMimePart::WalkPart(const TWalkHook& hook) {
  struct Frame {
    TMimePart* part;
    bool sealed;     // its children lie in sealed content
    bool delimited;  // a delimiter line follows each of its children
    int next;
    int count;  // read after the part's hook returned
  };
  auto visit = [&hook](TMimePart& part, const TWalkContext& context) {
    // A message read from Base64 or quoted-printable ends where its decoded
    // text does.
    const bool delimits =
        part.PrimaryCode == MP_MULTIPART ||
        (part.PrimaryCode == MP_MESSAGE && !part.IsEncodedMessage() && context.Delimited);
    hook(part, context);
    return Frame{&part, context.Sealed, delimits, 0, part.GetSubPartCount()};
  };
  TWalkContext context;
  context.Sealed = SealsItsContent(*this);
  std::vector<Frame> stack{visit(*this, context)};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.count) {
      stack.pop_back();
      continue;
    }
    TMimePart* child = top.part->GetSubPart(top.next++);
    if (child == nullptr) continue;
    context.Parent = top.part;
    context.Sealed = top.sealed || SealsItsContent(*child);
    context.Delimited = top.delimited;
    stack.push_back(visit(*child, context));
  }
}

void TMimePart::WalkPart() {
  if (!OnWalkPart) return;
  WalkPart([](TMimePart& part, const TWalkContext& context) {
    if (context.Parent != nullptr) part.OnWalkPart = context.Parent->OnWalkPart;
    if (!part.OnWalkPart) return;
    // A copy: the hook may reassign the OnWalkPart it is called through.
    const THookWalkPart hook = part.OnWalkPart;
    hook(part);
  });
}

namespace {

// One step of SplitMix64: a cheap mix whose output bits all depend on every
// input bit.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// A number seeded from two clocks and an address, which ASLR varies, so
// that processes started in the same millisecond still differ. Mixed
// afresh on every call: a boundary needs no better generator than this.
std::uint32_t RandomBelowMaxInt() {
  const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
  int local = 0;
  const auto where = reinterpret_cast<std::uintptr_t>(&local);
  std::uint64_t state = Mix(static_cast<std::uint64_t>(wall));
  state = Mix(state ^ static_cast<std::uint64_t>(steady));
  state = Mix(state ^ static_cast<std::uint64_t>(where));
  return static_cast<std::uint32_t>(state % 0x7FFFFFFFu);
}

}  // namespace

std::string GenerateBoundary() {
  const std::uint32_t start = GetTick();
  std::uint32_t tick = start;
  while (TickDelta(start, tick) == 0) {
    platform::SleepMilliseconds(1);
    tick = GetTick();
  }
  char digits[18];
  std::snprintf(digits, sizeof digits, "%08X_%08X", static_cast<unsigned>(tick),
                static_cast<unsigned>(RandomBelowMaxInt()));
  return std::string(digits) + "_Veltran_boundary";
}

}  // namespace quendrix
