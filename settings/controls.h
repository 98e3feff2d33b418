// A small form model standing in for the VCL: controls that hold their state
// (caption, bounds, tab order, font, enabled, checked, text) and run their
// handlers when that state changes. A form owns its controls; the settings
// read the controls themselves, so they are the live values.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/linelist.h"

namespace quendrix {

enum TColor { clBtnFace, clWindowText };
enum TControlKind { CK_FORM, CK_BUTTON, CK_CHECKBOX, CK_LABEL, CK_GROUPBOX, CK_MEMO };
enum TPosition { poDesigned, poScreenCenter };
enum TScrollStyle { ssNone, ssBoth };

constexpr int DEFAULT_CHARSET = 1;
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

struct TFont {
  std::string Name;
  int Height = 0;  // pixels; negative is the character height
  int Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  friend bool operator==(const TFont&, const TFont&) = default;
};

using TNotifyEvent = std::function<void()>;

// The lines of text, split at CR LF, lone CR and lone LF, each ended by CR LF:
// TLineList(text).Text() in one pass, one allocation. "a\rb\r\n" gives "a\r\nb\r\n".
std::string CrLfLines(std::string_view text);

class TControl {
 public:
  TControl(TControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* parent) { parent_ = parent; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  void SetBounds(int left, int top, int width, int height);
  int TabOrder = -1;  // within the parent; -1: not a tab stop

  // Own font unless ParentFont, then the parent's.
  TFont Font;
  bool ParentFont = true;
  const TFont& EffectiveFont() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // Enabled, and so is every control around it: what a user can reach.
  bool EffectivelyEnabled() const;

 protected:
  // A derived design renames the form it inherits.
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  TControlKind kind_;
  std::string name_;
  std::string caption_;
  TControl* parent_ = nullptr;
  bool enabled_ = true;
};

class TButton : public TControl {
 public:
  explicit TButton(std::string name) : TControl(CK_BUTTON, std::move(name)) {}
  TNotifyEvent OnClick;
  // A user's press: nothing happens on a control the user cannot reach.
  void Click();
};

class TCheckBox : public TControl {
 public:
  explicit TCheckBox(std::string name) : TControl(CK_CHECKBOX, std::move(name)) {}
  TNotifyEvent OnClick;
  bool Checked() const { return checked_; }
  // Runs OnClick whenever the state changes, from code as from a click.
  void SetChecked(bool checked);
  // A user's click: toggles, unless the user cannot reach the box.
  void Click();

 private:
  bool checked_ = false;
};

class TLabel : public TControl {
 public:
  explicit TLabel(std::string name) : TControl(CK_LABEL, std::move(name)) {}
};

class TGroupBox : public TControl {
 public:
  explicit TGroupBox(std::string name) : TControl(CK_GROUPBOX, std::move(name)) {}
};

// A multi-line edit. It holds its text as typed; Lines() views it as lines.
class TMemo : public TControl {
 public:
  explicit TMemo(std::string name) : TControl(CK_MEMO, std::move(name)) {}
  TScrollStyle ScrollBars = ssNone;

  // The whole text, lines separated by CR LF; the last line ends with one
  // unless it was typed without. The lines {"a", "b"} give "a\r\nb\r\n".
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  TLineList Lines() const { return TLineList(text_); }
  // The lines as one text, each ended by CR LF: Lines().Text() without
  // building the list. "a\nb" gives "a\r\nb\r\n"; "" gives "".
  std::string LinesText() const { return CrLfLines(text_); }
  // Replaces the text by the lines, each ended by CR LF.
  void SetLines(const TLineList& lines) { text_ = lines.Text(); }
  // Replaces the text by the lines of text, split as TLineList splits them
  // (CR LF, lone CR, lone LF) and each ended by CR LF.
  void SetLinesText(std::string_view text) { text_ = CrLfLines(text); }
  void Clear() { text_.clear(); }
  // Appends a line, ending the text's last line first if it had no break.
  void Add(std::string_view line);

 private:
  std::string text_;
};

// A form: owns its controls, hides and shows, and runs modally.
class TForm : public TControl {
 public:
  explicit TForm(std::string name) : TControl(CK_FORM, std::move(name)) { ParentFont = false; }

  TPosition Position = poDesigned;
  TColor Color = clBtnFace;
  bool BorderIcons = true;  // system menu, minimise and maximise
  void* ParentWindow = nullptr;
  TNotifyEvent OnHide;
  int ModalResult = mrNone;

  bool Visible() const { return visible_; }
  void Show() { visible_ = true; }
  // Runs OnHide when the form was visible.
  void Hide();

  // Shows the form until ModalResult is set or the form is hidden; returns
  // ModalResult. mrNone when it could not be shown at all.
  int ShowModal();
  // The close command of the window, or the end of the terminal's input.
  virtual void CloseRequested();

  // The controls in creation order.
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

 protected:
  // Creates a control owned by the form, inside parent (the form when null).
  template <typename T>
  T* Add(std::string name, TControl* parent = nullptr) {
    auto control = std::make_unique<T>(std::move(name));
    T* raw = control.get();
    raw->SetParent(parent != nullptr ? parent : this);
    controls_.push_back(std::move(control));
    return raw;
  }

 private:
  std::vector<std::unique_ptr<TControl>> controls_;
  bool visible_ = false;
};

}  // namespace quendrix
