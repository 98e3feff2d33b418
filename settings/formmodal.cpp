// TForm::ShowModal: the form model handed to the platform's modal dialog,
// which reports the user's actions back to the controls.
#include <unordered_map>

#include "platform/dialog.h"
#include "settings/controls.h"

namespace quendrix {

namespace {

platform::DialogKind KindOf(TControlKind kind) {
  switch (kind) {
    case CK_BUTTON:
      return platform::DialogKind::DK_BUTTON;
    case CK_CHECKBOX:
      return platform::DialogKind::DK_CHECKBOX;
    case CK_GROUPBOX:
      return platform::DialogKind::DK_GROUPBOX;
    case CK_MEMO:
      return platform::DialogKind::DK_MEMO;
    case CK_LABEL:
    case CK_FORM:
    default:
      return platform::DialogKind::DK_LABEL;
  }
}

platform::DialogFont FontOf(const TFont& font) {
  return {font.Name, font.Height, font.Charset};
}

// Control positions count from their parent; a window wants them from the form.
platform::DialogRect ClientBounds(const TControl& control) {
  // A check box at (35, 338) in a group box at (4, 32) gives (39, 370). The walk stops before the
  // form, whose own Left and Top place it on the screen and must not be added.
  platform::DialogRect bounds{control.Left, control.Top, control.Width, control.Height};
  for (const TControl* parent = control.Parent(); parent != nullptr && parent->Kind() != CK_FORM;
       parent = parent->Parent()) {
    bounds.left += parent->Left;
    bounds.top += parent->Top;
  }
  return bounds;
}

// Font and enabled state are resolved through the parents here, so the description carries final
// values. The casts below rely on each class passing its own kind to TControl.
platform::DialogControl Described(const TControl& control, int parent) {
  platform::DialogControl shown;
  shown.kind = KindOf(control.Kind());
  shown.caption = control.Caption();
  shown.bounds = ClientBounds(control);
  shown.parent = parent;
  shown.font = FontOf(control.EffectiveFont());
  shown.tab_order = control.TabOrder;
  shown.enabled = control.EffectivelyEnabled();
  if (control.Kind() == CK_CHECKBOX) {
    shown.checked = static_cast<const TCheckBox&>(control).Checked();
  } else if (control.Kind() == CK_MEMO) {
    const auto& memo = static_cast<const TMemo&>(control);
    shown.text = memo.Text();
    shown.scroll_bars = memo.ScrollBars == ssBoth;
  }
  return shown;
}

platform::DialogDescription Describe(const TForm& form) {
  platform::DialogDescription dialog;
  dialog.caption = form.Caption();
  dialog.bounds = {form.Left, form.Top, form.Width, form.Height};
  dialog.centred = form.Position == poScreenCenter;
  dialog.border_icons = form.BorderIcons;
  dialog.font = FontOf(form.EffectiveFont());
  dialog.owner = form.ParentWindow;
  std::unordered_map<const TControl*, int> index;
  const auto& controls = form.Controls();
  // All indexes are known before any control is described, so a parent is found wherever it stands
  // in the list. A control placed directly on the form finds no entry and gets -1.
  for (std::size_t i = 0; i < controls.size(); ++i) index[controls[i].get()] = static_cast<int>(i);
  dialog.controls.reserve(controls.size());
  for (const auto& control : controls) {
    const auto parent = index.find(control->Parent());
    dialog.controls.push_back(Described(*control, parent == index.end() ? -1 : parent->second));
  }
  return dialog;
}

void Clicked(TControl& control) {
  if (control.Kind() == CK_BUTTON) static_cast<TButton&>(control).Click();
  if (control.Kind() == CK_CHECKBOX) static_cast<TCheckBox&>(control).Click();
}

void Typed(TControl& control, const std::string& text) {
  // SetText does not look at the enabled state, so it is tested here; for clicks, the Click
  // methods do that themselves.
  if (control.Kind() == CK_MEMO && control.EffectivelyEnabled()) {
    static_cast<TMemo&>(control).SetText(text);
  }
}

}  // namespace

int TForm::ShowModal() {
  // A result left from an earlier showing would make finished true at once.
  ModalResult = mrNone;
  Show();
  auto control = [this](int i) -> TControl* {
    const bool valid = i >= 0 && i < static_cast<int>(controls_.size());
    return valid ? controls_[static_cast<std::size_t>(i)].get() : nullptr;
  };
  // These handlers refer to this form and to the local lookup above, so they must not be called
  // after ShowModal returns. An index outside the list is ignored.
  platform::DialogEvents events;
  events.clicked = [&](int i) {
    if (TControl* target = control(i)) Clicked(*target);
  };
  events.text_changed = [&](int i, const std::string& text) {
    if (TControl* target = control(i)) Typed(*target, text);
  };
  events.close_requested = [this] { CloseRequested(); };
  // Described afresh on each call, so it includes what handlers changed, such as controls a check
  // box has just disabled.
  events.current = [this] { return Describe(*this); };
  // Both tests count: a form without an OnHide handler can be hidden while its result is still
  // mrNone.
  events.finished = [this] { return ModalResult != mrNone || !visible_; };
  bool shown = false;
  try {
    shown = platform::RunModalDialog(Describe(*this), events);
  } catch (...) {
    Hide();
    throw;
  }
  if (!shown) {
    // Hide would run OnHide, and a handler that sets mrOk would make a dialog that was not shown
    // look accepted.
    visible_ = false;  // it never appeared, so it does not disappear either
    return mrNone;
  }
  // Does nothing if a handler already hid the form; otherwise OnHide runs now and may still change
  // ModalResult, so the result is read afterwards.
  Hide();
  return ModalResult;
}

}  // namespace quendrix
