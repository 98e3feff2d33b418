#include <algorithm>

#include "platform/dialog.h"

namespace quendrix::platform {

namespace {

bool ValidParent(const DialogDescription& dialog, int index) {
  const int parent = dialog.controls[static_cast<std::size_t>(index)].parent;
  return parent >= 0 && parent < static_cast<int>(dialog.controls.size()) && parent != index;
}

}  // namespace

std::vector<int> DialogTabSequence(const DialogDescription& dialog) {
  const int count = static_cast<int>(dialog.controls.size());
  // children[0] holds the dialog's own controls, children[i + 1] those of control i.
  std::vector<std::vector<int>> children(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i) {
    const int slot =
        ValidParent(dialog, i) ? dialog.controls[static_cast<std::size_t>(i)].parent + 1 : 0;
    children[static_cast<std::size_t>(slot)].push_back(i);
  }
  for (auto& list : children) {
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
      const int ta = dialog.controls[static_cast<std::size_t>(a)].tab_order;
      const int tb = dialog.controls[static_cast<std::size_t>(b)].tab_order;
      if ((ta < 0) != (tb < 0)) return tb < 0;
      return ta < tb;
    });
  }
  std::vector<int> sequence;
  sequence.reserve(static_cast<std::size_t>(count));
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  // Explicit stack, children pushed in reverse so they come out in order.
  std::vector<int> stack(children[0].rbegin(), children[0].rend());
  while (!stack.empty()) {
    const int index = stack.back();
    stack.pop_back();
    if (seen[static_cast<std::size_t>(index)]) continue;
    seen[static_cast<std::size_t>(index)] = true;
    sequence.push_back(index);
    const auto& own = children[static_cast<std::size_t>(index) + 1];
    stack.insert(stack.end(), own.rbegin(), own.rend());
  }
  for (int i = 0; i < count; ++i) {  // parents that form a loop never reach the dialog
    if (!seen[static_cast<std::size_t>(i)]) sequence.push_back(i);
  }
  return sequence;
}

int DialogDepth(const DialogDescription& dialog, int index) {
  int depth = 0;
  const int count = static_cast<int>(dialog.controls.size());
  while (depth < count && ValidParent(dialog, index)) {
    index = dialog.controls[static_cast<std::size_t>(index)].parent;
    ++depth;
  }
  return depth;
}

}  // namespace quendrix::platform
