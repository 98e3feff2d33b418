/*
 * Implements the control operations that run handlers or walk the parent chain, and the line-break
 * rule behind the memo's text. A user's click goes through Click, which needs every enclosing
 * control enabled, while code calls SetChecked directly and so can change a disabled box. Check
 * boxes and forms store their new state before the handler runs, so it reads the new value.
 */
#include "settings/controls.h"

namespace quendrix {

std::string CrLfLines(std::string_view text) {
  std::size_t breaks = 0;
  // Each break character may grow to two, and a last break may be added: "a\nb" reserves 3 + 1 + 2
  // = 6, exactly the length of "a\r\nb\r\n".
  for (const char c : text) breaks += c == '\r' || c == '\n' ? 1 : 0;
  std::string lines;
  lines.reserve(text.size() + breaks + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      lines.push_back(c);
      continue;
    }
    lines += "\r\n";
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') lines += "\r\n";
  return lines;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

const TFont& TControl::EffectiveFont() const {
  const TControl* control = this;
  while (control->ParentFont && control->parent_ != nullptr) control = control->parent_;
  return control->Font;
}

bool TControl::EffectivelyEnabled() const {
  for (const TControl* control = this; control != nullptr; control = control->parent_) {
    if (!control->enabled_) return false;
  }
  return true;
}

void TButton::Click() {
  if (EffectivelyEnabled() && OnClick) OnClick();
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (OnClick) OnClick();
}

void TCheckBox::Click() {
  if (EffectivelyEnabled()) SetChecked(!checked_);
}

void TMemo::Add(std::string_view line) {
  if (!text_.empty() && text_.back() != '\n' && text_.back() != '\r') text_ += "\r\n";
  text_.append(line);
  text_ += "\r\n";
}

void TForm::Hide() {
  if (!visible_) return;
  // Cleared first, so a Hide called from inside OnHide returns at once.
  visible_ = false;
  if (OnHide) OnHide();
}

void TForm::CloseRequested() {
  ModalResult = mrCancel;  // as the window's close command gives
  Hide();
}

}  // namespace quendrix
