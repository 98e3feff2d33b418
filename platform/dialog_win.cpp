// The dialog as a real window: plain Win32 controls laid out from the
// description, run in a modal message loop of its own. Check boxes are
// manual (BS_CHECKBOX) so that the caller's model alone decides their state.
#include <windows.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/dialog.h"

namespace quendrix::platform {

namespace detail {
extern const char kDialogClass[] = "QuendrixModalDialog";  // the probe finds us by it

SIZE CaptionExtent(HWND window, const std::string& caption, bool check_box) {
  SIZE size{};
  HDC context = GetDC(window);
  if (context == nullptr) return size;
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
  const HGDIOBJ before = font != nullptr ? SelectObject(context, font) : nullptr;
  GetTextExtentPoint32A(context, caption.c_str(), static_cast<int>(caption.size()), &size);
  TEXTMETRICA metrics{};
  GetTextMetricsA(context, &metrics);
  if (before != nullptr) SelectObject(context, before);
  ReleaseDC(window, context);
  // The box, and a gap as wide as an average character after it.
  if (check_box) size.cx += GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth;
  size.cy = std::max<LONG>(size.cy, metrics.tmHeight);
  return size;
}
}  // namespace detail

namespace {

using detail::kDialogClass;
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL, which nothing presses

struct ShownWindow {
  const DialogEvents* events = nullptr;
  HWND dialog = nullptr;
  std::vector<HWND> windows;  // by control index
  std::vector<HFONT> fonts;
  DialogDescription shown;  // what the windows show now
  int growth = 0;           // how much wider than designed, so that captions fit
  bool done = false;
  bool applying = false;  // our own changes raise no events
  // Set by React, rethrown by RunModalDialog once the windows are gone.
  std::exception_ptr failure;
};

// Looks up the module that contains this function's own address, so code in a DLL gets the DLL's
// handle and not the program's. The reference count is left alone, so no FreeLibrary is owed.
HINSTANCE OwnInstance() {
  HMODULE self = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&OwnInstance), &self);
  return self;
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return {};
  // One byte more for the terminator: for 5 characters the buffer is 6, and the resize below trims
  // it to what was really copied.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

bool HasCaptionToFit(const DialogControl& control) {
  return control.kind == DialogKind::DK_LABEL || control.kind == DialogKind::DK_CHECKBOX;
}

SIZE CaptionExtentOf(const ShownWindow& state, const DialogControl& control, int index) {
  return detail::CaptionExtent(state.windows[static_cast<std::size_t>(index)], control.caption,
                               control.kind == DialogKind::DK_CHECKBOX);
}

// A caption wider than its control would be cut off (a check box's) or
// wrapped out of sight (a label's). So the control grows to the right into
// the free room beside it, and a label down to its font's height, as a VCL
// label sizes itself to its caption.
void FitCaption(const ShownWindow& state, const DialogDescription& dialog, int index) {
  const DialogControl& control = dialog.controls[static_cast<std::size_t>(index)];
  if (!HasCaptionToFit(control)) return;
  const SIZE needed = CaptionExtentOf(state, control, index);
  RECT client{};
  GetClientRect(state.dialog, &client);
  const int room = DialogRoomRight(dialog, index, client.right) - control.bounds.left;
  const DialogRect& design = control.bounds;
  const int width = std::clamp<int>(needed.cx, design.width, room);
  const bool label = control.kind == DialogKind::DK_LABEL;
  const int height = label ? std::max<int>(needed.cy, design.height) : design.height;
  if (width == design.width && height == design.height) return;
  SetWindowPos(state.windows[static_cast<std::size_t>(index)], nullptr, 0, 0, width, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The design's sizes suit the original system's fonts; other systems draw
// the same font names wider. Where the frame is what cuts a caption off, the
// dialog and its group boxes grow (never past the screen's width), and then
// every caption is fitted.
void LayOut(ShownWindow& state, const DialogDescription& dialog) {
  std::vector<int> widths(dialog.controls.size(), 0);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const DialogControl& control = dialog.controls[i];
    if (HasCaptionToFit(control))
      widths[i] = CaptionExtentOf(state, control, static_cast<int>(i)).cx;
  }
  RECT client{};
  GetClientRect(state.dialog, &client);
  const int spare = std::max(0, GetSystemMetrics(SM_CXSCREEN) - dialog.bounds.width);
  state.growth = std::clamp(DialogGrowthToFit(dialog, widths, client.right), 0, spare);
  const DialogDescription grown = DialogGrown(dialog, state.growth);
  if (state.growth > 0) {
    RECT outer{};
    GetWindowRect(state.dialog, &outer);
    const int left = outer.left - (dialog.centred ? state.growth / 2 : 0);
    SetWindowPos(state.dialog, nullptr, left, outer.top, grown.bounds.width,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (std::size_t i = 0; i < grown.controls.size(); ++i) {
      const DialogControl& control = grown.controls[i];
      if (control.kind != DialogKind::DK_GROUPBOX) continue;
      SetWindowPos(state.windows[i], nullptr, 0, 0, control.bounds.width, control.bounds.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  for (std::size_t i = 0; i < grown.controls.size(); ++i)
    FitCaption(state, grown, static_cast<int>(i));
}

void Apply(ShownWindow& state, const DialogDescription& now) {
  state.applying = true;
  if (now.caption != state.shown.caption) SetWindowTextA(state.dialog, now.caption.c_str());
  const std::size_t count = std::min(now.controls.size(), state.windows.size());
  for (std::size_t i = 0; i < count; ++i) {
    const DialogControl& want = now.controls[i];
    const DialogControl& had = state.shown.controls[i];
    HWND window = state.windows[i];
    if (want.enabled != had.enabled) EnableWindow(window, want.enabled ? TRUE : FALSE);
    if (want.visible != had.visible) ShowWindow(window, want.visible ? SW_SHOW : SW_HIDE);
    if (want.kind == DialogKind::DK_CHECKBOX && want.checked != had.checked) {
      SendMessageA(window, BM_SETCHECK, want.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    if (want.kind == DialogKind::DK_MEMO) {
      if (want.text != WindowText(window)) SetWindowTextA(window, want.text.c_str());
    } else if (want.caption != had.caption) {
      SetWindowTextA(window, want.caption.c_str());
      FitCaption(state, DialogGrown(now, state.growth), static_cast<int>(i));
    }
  }
  state.shown = now;
  state.shown.controls.resize(state.windows.size());
  state.applying = false;
}

// Runs one reaction of the owner and shows its outcome; a failure ends the
// showing and travels out of the message loop, never through Windows' frames.
template <typename Reaction>
void React(ShownWindow& state, Reaction reaction) {
  // Once the dialog has finished or failed, messages still arriving no longer reach the owner.
  if (state.done) return;
  try {
    reaction();
    // Asked after the reaction, since the reaction itself may have finished the dialog; then it is
    // hidden and not updated.
    if (state.events->finished()) {
      state.done = true;
      ShowWindow(state.dialog, SW_HIDE);
    } else {
      Apply(state, state.events->current());
    }
  } catch (...) {
    state.failure = std::current_exception();
    state.done = true;
  }
  // RunMessageLoop tests done only between messages. A message sent directly to the window is
  // handled inside GetMessage without making it return, so a posted one is needed.
  if (state.done) PostMessageA(state.dialog, WM_NULL, 0, 0);  // wakes GetMessage
}

// Typing reaches the owner as it happens; this catches what a missed
// notification left behind before a click acts on the memo's text.
void SyncMemos(ShownWindow& state) {
  for (std::size_t i = 0; i < state.windows.size(); ++i) {
    if (state.shown.controls[i].kind != DialogKind::DK_MEMO) continue;
    std::string text = WindowText(state.windows[i]);
    if (text == state.shown.controls[i].text) continue;
    // Recorded before the owner is told, so that a click following an EN_CHANGE does not report
    // the same text twice.
    state.shown.controls[i].text = text;
    state.events->text_changed(static_cast<int>(i), text);
  }
}

void OnCommand(ShownWindow& state, int id, int code) {
  // Control 3 has id 103 and gives index 3. Enter and Escape can arrive from IsDialogMessage as
  // IDOK (1) and IDCANCEL (2), giving -99 and -98, and are dropped.
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(state.windows.size()) || state.applying) return;
  const DialogKind kind = state.shown.controls[static_cast<std::size_t>(index)].kind;
  if ((kind == DialogKind::DK_BUTTON || kind == DialogKind::DK_CHECKBOX) && code == BN_CLICKED) {
    // Memos are synchronised within the same reaction, so the owner has the current text before it
    // handles the click.
    React(state, [&] {
      SyncMemos(state);
      state.events->clicked(index);
    });
  } else if (kind == DialogKind::DK_MEMO && code == EN_CHANGE) {
    React(state, [&] { SyncMemos(state); });
  }
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null for messages that come before WM_NCCREATE and after RunModalDialog clears the pointer;
  // those get default handling.
  auto* state = reinterpret_cast<ShownWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (state != nullptr) {
    switch (message) {
      case WM_COMMAND:
        OnCommand(*state, LOWORD(wparam), HIWORD(wparam));
        return 0;
      case WM_CTLCOLORSTATIC:  // labels, check boxes and the group box on the face colour
      case WM_CTLCOLORBTN: {
        HDC context = reinterpret_cast<HDC>(wparam);
        SetBkColor(context, GetSysColor(COLOR_BTNFACE));
        SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
        // A system brush, which belongs to Windows and must not be deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      case WM_CLOSE:  // Alt+F4: the owner decides what closing means
        React(*state, [&] { state->events->close_requested(); });
        // Returning without DefWindowProc matters: its default for WM_CLOSE destroys the window.
        // Here the dialog stays until the owner reports finished.
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterDialogClass() {
  WNDCLASSEXA klass{};
  // The class stays registered after a dialog closes, so later showings find it here.
  if (GetClassInfoExA(OwnInstance(), kDialogClass, &klass)) return true;
  klass.cbSize = sizeof(klass);
  klass.lpfnWndProc = DialogProc;
  klass.hInstance = OwnInstance();
  klass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // Win32 takes a system colour index plus one in place of a brush handle, so that index 0 differs
  // from no brush.
  klass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  klass.lpszClassName = kDialogClass;
  return RegisterClassExA(&klass) != 0;
}

// Makes one font per control and records it for deletion. On failure it returns null, and the
// control keeps its default font.
HFONT MakeFont(ShownWindow& state, const DialogFont& font) {
  HFONT handle =
      CreateFontA(font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                  static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.name.c_str());
  if (handle != nullptr) state.fonts.push_back(handle);
  return handle;
}

struct ControlClass {
  const char* name;
  DWORD style;
  DWORD ex_style;
};

ControlClass ClassOf(const DialogControl& control) {
  switch (control.kind) {
    case DialogKind::DK_BUTTON:
      return {"BUTTON", BS_PUSHBUTTON, 0};
    case DialogKind::DK_CHECKBOX:
      return {"BUTTON", BS_CHECKBOX, 0};
    case DialogKind::DK_GROUPBOX:
      return {"BUTTON", BS_GROUPBOX, 0};
    case DialogKind::DK_MEMO: {
      DWORD style = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
      if (control.scroll_bars) style |= WS_HSCROLL | WS_VSCROLL;
      return {"EDIT", style, WS_EX_CLIENTEDGE};
    }
    case DialogKind::DK_LABEL:
    default:
      return {"STATIC", SS_LEFTNOWORDWRAP, 0};  // one line, as a VCL label
  }
}

// Creation order is tab order (IsDialogMessage walks siblings in it); group
// boxes come last so that they lie beneath the controls drawn inside them.
std::vector<int> CreationOrder(const DialogDescription& dialog) {
  std::vector<int> order;
  std::vector<int> later;
  std::vector<int> groups;
  // For example, the sequence 4 (group box), 2, 0 (negative tab_order), 1 becomes 2, 1, 0, 4: each
  // of the three lists keeps the sequence's own order.
  for (int index : DialogTabSequence(dialog)) {
    const DialogControl& control = dialog.controls[static_cast<std::size_t>(index)];
    if (control.kind == DialogKind::DK_GROUPBOX) {
      groups.push_back(index);
    } else if (control.tab_order >= 0) {
      order.push_back(index);
    } else {
      later.push_back(index);
    }
  }
  order.insert(order.end(), later.begin(), later.end());
  order.insert(order.end(), groups.begin(), groups.end());
  return order;
}

bool CreateControls(ShownWindow& state, const DialogDescription& dialog) {
  state.windows.assign(dialog.controls.size(), nullptr);
  for (int index : CreationOrder(dialog)) {
    const DialogControl& control = dialog.controls[static_cast<std::size_t>(index)];
    const ControlClass klass = ClassOf(control);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | klass.style;
    if (control.visible) style |= WS_VISIBLE;
    if (!control.enabled) style |= WS_DISABLED;
    if (control.tab_order >= 0 && control.kind != DialogKind::DK_GROUPBOX) style |= WS_TABSTOP;
    const std::string& text = control.kind == DialogKind::DK_MEMO ? control.text : control.caption;
    HWND window = CreateWindowExA(
        klass.ex_style, klass.name, text.c_str(), style, control.bounds.left, control.bounds.top,
        control.bounds.width, control.bounds.height, state.dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)), OwnInstance(),
        nullptr);
    if (window == nullptr) return false;
    state.windows[static_cast<std::size_t>(index)] = window;
    if (HFONT font = MakeFont(state, control.font)) {
      SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (control.kind == DialogKind::DK_MEMO) SendMessageA(window, EM_SETLIMITTEXT, 0, 0);
    if (control.kind == DialogKind::DK_CHECKBOX && control.checked) {
      SendMessageA(window, BM_SETCHECK, BST_CHECKED, 0);
    }
  }
  LayOut(state, dialog);
  return true;
}

HWND CreateDialogWindow(ShownWindow& state, const DialogDescription& dialog) {
  if (!RegisterDialogClass()) return nullptr;
  // No WS_CLIPCHILDREN: a group box paints only its frame, so the dialog must
  // paint the face colour beneath it.
  DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
  if (dialog.border_icons) style |= WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  int left = dialog.bounds.left;
  int top = dialog.bounds.top;
  if (dialog.centred) {
    // On a 1920 by 1080 primary screen, a 400 by 300 dialog lands at 760, 390.
    left = (GetSystemMetrics(SM_CXSCREEN) - dialog.bounds.width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - dialog.bounds.height) / 2;
  }
  // Passes &state as the creation parameter, which DialogProc stores on WM_NCCREATE. Without
  // WS_VISIBLE the window stays hidden until its controls exist.
  return CreateWindowExA(WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE, kDialogClass,
                         dialog.caption.c_str(), style, left, top, dialog.bounds.width,
                         dialog.bounds.height, static_cast<HWND>(dialog.owner), nullptr,
                         OwnInstance(), &state);
}

// Modal means the thread's other windows take no input while we are shown.
BOOL CALLBACK CollectEnabled(HWND window, LPARAM list) {
  auto* windows = reinterpret_cast<std::vector<HWND>*>(list);
  // The front entry is the dialog itself, which must stay enabled. Windows already disabled are
  // left out, so they are not wrongly enabled afterwards.
  if (window != windows->front() && IsWindowVisible(window) && IsWindowEnabled(window)) {
    windows->push_back(window);
  }
  return TRUE;
}

std::vector<HWND> DisableOtherWindows(HWND dialog) {
  std::vector<HWND> windows{dialog};
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&windows));
  windows.erase(windows.begin());
  for (HWND window : windows) EnableWindow(window, FALSE);
  return windows;
}

// The first child is the topmost and the first created, so this walk follows CreationOrder. Hidden
// and disabled controls are passed over.
void FocusFirstTabStop(ShownWindow& state) {
  for (HWND child = GetWindow(state.dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) {
      SetFocus(child);
      return;
    }
  }
}

void RunMessageLoop(ShownWindow& state) {
  MSG message{};
  while (!state.done) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {  // the application is quitting: pass the request on
      // GetMessage has consumed WM_QUIT, so it is posted again for the loop outside this one. The
      // dialog ends here whether or not the owner agrees to close.
      PostQuitMessage(static_cast<int>(message.wParam));
      React(state, [&] { state.events->close_requested(); });
      return;
    }
    if (got == -1) return;
    // Handles Tab and other dialog keys; a message it has processed must not be dispatched a
    // second time.
    if (!IsDialogMessageA(state.dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

}  // namespace

// Creates everything hidden, shows it, loops until done, then tears down. False means that the
// windows could not be made, not that the user declined.
bool RunModalDialog(const DialogDescription& dialog, const DialogEvents& events) {
  ShownWindow state;
  state.events = &events;
  state.shown = dialog;
  // Notifications that controls send while being created are not the user's doing, so OnCommand
  // drops them.
  state.applying = true;
  state.dialog = CreateDialogWindow(state, dialog);
  const bool made = state.dialog != nullptr && CreateControls(state, dialog);
  state.applying = false;
  if (made) {
    const std::vector<HWND> disabled = DisableOtherWindows(state.dialog);
    ShowWindow(state.dialog, SW_SHOW);
    UpdateWindow(state.dialog);
    SetForegroundWindow(state.dialog);
    FocusFirstTabStop(state);
    RunMessageLoop(state);
    // Must come before DestroyWindow: with the thread's other windows still disabled, Windows
    // would activate another program's window.
    for (HWND window : disabled) EnableWindow(window, TRUE);
  }
  if (state.dialog != nullptr) {
    // Detaches the state first, so that messages sent during destruction get only default
    // handling.
    SetWindowLongPtrA(state.dialog, GWLP_USERDATA, 0);
    DestroyWindow(state.dialog);
  }
  // Only after the controls that use them are gone.
  for (HFONT font : state.fonts) DeleteObject(font);
  if (state.failure) std::rethrow_exception(state.failure);
  return made;
}

}  // namespace quendrix::platform
