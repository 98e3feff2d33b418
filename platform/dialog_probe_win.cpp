// Looks at a dialog of this process from another thread, as a person would:
// through the windows alone. Every call sends messages, so the dialog's
// thread answers them from inside its message loop.
#include <windows.h>

#include "platform/dialog.h"

namespace quendrix::platform {

namespace detail {
extern const char kDialogClass[];
SIZE CaptionExtent(HWND window, const std::string& caption, bool check_box);
}  // namespace detail

namespace {

struct Search {
  const std::string* caption;
  HWND found;
};

// The buffer holds 1023 bytes and the terminator, so longer text comes back cut. A failed call
// gives an empty string.
std::string TextOf(HWND window) {
  char text[1024] = {};
  const int length = GetWindowTextA(window, text, sizeof(text));
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  const int length = GetClassNameA(window, name, sizeof(name));
  return std::string(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

// Called by EnumWindows for one top-level window after another: TRUE goes on to the next, FALSE
// stops, so the first match wins. Process and visibility are tested first, so text is read only
// from visible windows of this process.
BOOL CALLBACK MatchDialog(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<Search*>(lparam);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  if (ClassOf(window) != detail::kDialogClass || TextOf(window) != *search->caption) return TRUE;
  search->found = window;
  return FALSE;
}

// Looks before it checks the time, so a timeout of 0 still gets one look.
HWND WaitForDialog(const std::string& caption, std::uint32_t timeout_ms) {
  const DWORD start = GetTickCount();
  while (true) {
    Search search{&caption, nullptr};
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32 ms.
    if (GetTickCount() - start >= timeout_ms) return nullptr;
    Sleep(20);
  }
}

DialogRect ClientBounds(HWND dialog, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // The RECT is passed as two POINTs, its corners, and both move from screen to client
  // coordinates; width and height are then taken from the mapped corners.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

ShownControl Describe(HWND dialog, HWND child) {
  ShownControl control;
  control.class_name = ClassOf(child);
  control.text = TextOf(child);
  control.bounds = ClientBounds(dialog, child);
  control.enabled = IsWindowEnabled(child) != FALSE;
  const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
  control.tab_stop = (style & WS_TABSTOP) != 0;
  const bool button = lstrcmpiA(control.class_name.c_str(), "Button") == 0;
  control.check_box = button && (style & BS_TYPEMASK) == BS_CHECKBOX;
  control.group_box = button && (style & BS_TYPEMASK) == BS_GROUPBOX;
  if (control.check_box) {
    control.checked = SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  if (lstrcmpiA(control.class_name.c_str(), "Static") == 0 || control.check_box) {
    control.caption_width = detail::CaptionExtent(child, control.text, control.check_box).cx;
  }
  if (auto font = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0))) {
    LOGFONTA logical{};
    if (GetObjectA(font, sizeof(logical), &logical) != 0) {
      control.font_name = logical.lfFaceName;
      control.font_height = logical.lfHeight;
    }
  }
  return control;
}

// With edit set, text is ignored and the first edit control is taken; otherwise a button-class
// window must carry exactly this text. Only direct children of the dialog are searched.
HWND FindChild(HWND dialog, const std::string& text, bool edit) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const std::string name = ClassOf(child);
    if (edit ? lstrcmpiA(name.c_str(), "Edit") == 0
             : lstrcmpiA(name.c_str(), "Button") == 0 && TextOf(child) == text) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace

bool FindShownDialog(const std::string& caption, std::uint32_t timeout_ms, ShownDialog& shown) {
  HWND dialog = WaitForDialog(caption, timeout_ms);
  if (dialog == nullptr) return false;
  // Cleared only once a dialog is found, so a timeout leaves the caller's value as it was, while a
  // reused one keeps no old controls.
  shown = ShownDialog{};
  shown.caption = TextOf(dialog);
  RECT rect{};
  GetWindowRect(dialog, &rect);
  shown.bounds = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  shown.screen_width = GetSystemMetrics(SM_CXSCREEN);
  shown.screen_height = GetSystemMetrics(SM_CYSCREEN);
  shown.visible = IsWindowVisible(dialog) != FALSE;
  const LONG_PTR style = GetWindowLongPtrA(dialog, GWL_STYLE);
  shown.has_system_menu = (style & WS_SYSMENU) != 0;
  shown.has_minimize_box = (style & WS_MINIMIZEBOX) != 0;
  shown.has_maximize_box = (style & WS_MAXIMIZEBOX) != 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    shown.controls.push_back(Describe(dialog, child));
  }
  return true;
}

bool PressShownControl(const std::string& dialog_caption, const std::string& control_text) {
  HWND dialog = WaitForDialog(dialog_caption, 2000);
  HWND child = dialog != nullptr ? FindChild(dialog, control_text, false) : nullptr;
  if (child == nullptr) return false;
  // SendMessage returns only after the dialog's thread has processed the message, so the click has
  // been handled by the time the caller sees true.
  SendMessageA(child, BM_CLICK, 0, 0);
  return true;
}

bool TypeIntoShownEdit(const std::string& dialog_caption, const std::string& text) {
  HWND dialog = WaitForDialog(dialog_caption, 2000);
  HWND child = dialog != nullptr ? FindChild(dialog, {}, true) : nullptr;
  if (child == nullptr) return false;
  // 0 to -1 selects the whole text; without it the next message would replace only the current
  // selection or insert at the caret.
  SendMessageA(child, EM_SETSEL, 0, -1);
  SendMessageA(child, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  return true;
}

}  // namespace quendrix::platform
