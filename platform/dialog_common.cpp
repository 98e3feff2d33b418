#include <algorithm>

#include "platform/dialog.h"

namespace quendrix::platform {

namespace {

bool ValidParent(const DialogDescription& dialog, int index) {
  const int parent = dialog.controls[static_cast<std::size_t>(index)].parent;
  return parent >= 0 && parent < static_cast<int>(dialog.controls.size()) && parent != index;
}

// Where a control's growth to the right must stop: short of the nearest
// control of the same parent beside it, or of the frame around it.
struct RightLimit {
  int right = 0;
  bool neighbour = false;  // a neighbour, not the frame, sets it
};

RightLimit LimitOf(const DialogDescription& dialog, int index, int client_width) {
  constexpr int kMargin = 6;  // clear of a group box's frame and of a neighbour
  const DialogControl& control = dialog.controls[static_cast<std::size_t>(index)];
  const int own_right = control.bounds.left + control.bounds.width;
  const bool grouped = ValidParent(dialog, index);
  const DialogRect* group =
      grouped ? &dialog.controls[static_cast<std::size_t>(control.parent)].bounds : nullptr;
  RightLimit limit{(group != nullptr ? group->left + group->width : client_width) - kMargin};
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    const DialogControl& other = dialog.controls[static_cast<std::size_t>(i)];
    const bool same_parent = grouped ? ValidParent(dialog, i) && other.parent == control.parent
                                     : !ValidParent(dialog, i);
    const bool beside = other.bounds.top < control.bounds.top + control.bounds.height &&
                        control.bounds.top < other.bounds.top + other.bounds.height;
    const int stop = other.bounds.left - kMargin;
    if (i != index && same_parent && beside && other.bounds.left >= own_right &&
        stop < limit.right) {
      limit = {stop, true};
    }
  }
  return limit;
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
      // A negative tab order sorts after the rest: 2, -1, 0 becomes 0, 2, -1. Equal orders keep
      // their place in the description, as the sort is stable.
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
  // The bound on depth ends a loop of parents: in a dialog of just two controls naming each other,
  // the walk stops at 2.
  while (depth < count && ValidParent(dialog, index)) {
    index = dialog.controls[static_cast<std::size_t>(index)].parent;
    ++depth;
  }
  return depth;
}

int DialogRoomRight(const DialogDescription& dialog, int index, int client_width) {
  const DialogRect& own = dialog.controls[static_cast<std::size_t>(index)].bounds;
  return std::max(LimitOf(dialog, index, client_width).right, own.left + own.width);
}

int DialogGrowthToFit(const DialogDescription& dialog, const std::vector<int>& caption_widths,
                      int client_width) {
  int growth = 0;
  const std::size_t count = std::min(dialog.controls.size(), caption_widths.size());
  for (std::size_t i = 0; i < count; ++i) {
    const RightLimit limit = LimitOf(dialog, static_cast<int>(i), client_width);
    const int right = dialog.controls[i].bounds.left + caption_widths[i];
    if (!limit.neighbour) growth = std::max(growth, right - limit.right);
  }
  return growth;
}

DialogDescription DialogGrown(const DialogDescription& dialog, int growth) {
  DialogDescription grown = dialog;
  grown.bounds.width += growth;
  for (DialogControl& control : grown.controls) {
    if (control.kind == DialogKind::DK_GROUPBOX) control.bounds.width += growth;
  }
  return grown;
}

}  // namespace quendrix::platform
