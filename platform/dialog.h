// The modal-dialog seam. A dialog is handed down as a neutral description of
// its controls; the OS shows it (a real window on Windows, a text dialog on a
// terminal elsewhere) and reports what the user does through callbacks. The
// caller's model stays the only holder of state: after every event the seam
// asks for the current description and shows that.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace quendrix::platform {

using WindowHandle = void*;

enum class DialogKind { DK_BUTTON, DK_CHECKBOX, DK_LABEL, DK_GROUPBOX, DK_MEMO };

struct DialogFont {
  std::string name;
  int height = 0;   // pixels; negative means character height, as in a LOGFONT
  int charset = 1;  // DEFAULT_CHARSET
};

struct DialogRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

struct DialogControl {
  DialogKind kind = DialogKind::DK_LABEL;
  std::string caption;  // ANSI bytes
  DialogRect bounds;    // in the dialog's client area, whatever the parent
  int parent = -1;      // index of the enclosing group box; -1 for the dialog
  DialogFont font;
  int tab_order = -1;  // within the parent; -1: not a tab stop
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  bool scroll_bars = false;  // a memo's horizontal and vertical bars
  std::string text;          // a memo's text, lines ended by CR LF
};

struct DialogDescription {
  std::string caption;  // ANSI bytes
  DialogRect bounds;    // outer size; left and top count only when not centred
  bool centred = false;
  bool border_icons = true;  // system menu with close, minimise and maximise boxes
  DialogFont font;
  WindowHandle owner = nullptr;
  std::vector<DialogControl> controls;
};

// What the user did, by control index into DialogDescription::controls.
struct DialogEvents {
  std::function<void(int control)> clicked;  // a button press or a check box click
  std::function<void(int control, const std::string& text)> text_changed;  // a memo edited
  std::function<void()> close_requested;       // the window's close command, or end of input
  std::function<DialogDescription()> current;  // the states to show after an event
  std::function<bool()> finished;              // true ends the modal showing
};

// The controls in keyboard order: each parent's tab stops by tab order, the
// controls that are no tab stop after them, and a group box's controls right
// after the group box. A parent index that is out of range counts as the dialog.
std::vector<int> DialogTabSequence(const DialogDescription& dialog);
// How many group boxes enclose the control (0 for the dialog's own).
int DialogDepth(const DialogDescription& dialog, int index);
// The right edge (in the client area) up to which the control may grow so
// that its caption fits: the nearest control of the same parent beside it on
// the right, or the inside of its group box (or of the dialog, client_width
// wide), less a margin. Never left of the control's own right edge.
int DialogRoomRight(const DialogDescription& dialog, int index, int client_width);
// How many pixels wider the dialog and its group boxes must grow so that
// every caption fits its room; caption_widths holds what each control's
// caption needs (0: nothing to fit). A caption that a neighbour stops is
// not counted: growing the frame gives it no room.
int DialogGrowthToFit(const DialogDescription& dialog, const std::vector<int>& caption_widths,
                      int client_width);
// The dialog with its outer width and every group box's grown by growth.
DialogDescription DialogGrown(const DialogDescription& dialog, int growth);

// Shows the dialog modally and returns once `finished` holds after an event.
// False when it could not be shown at all (no window could be made); the
// events then were never called.
bool RunModalDialog(const DialogDescription& dialog, const DialogEvents& events);

// The terminal form of the dialog on any pair of streams (RunModalDialog on
// POSIX uses standard input and output). One command per line: the number of
// a control presses or toggles it, or edits a memo; a button's caption also
// presses it. A memo is edited by running `editor` with the path of a file
// holding its text appended, or, with an empty `editor`, by typing its new
// lines up to a line holding a lone "." (a line starting with "." is typed
// with one more "."). End of input requests closing.
void RunTextDialog(const DialogDescription& dialog, const DialogEvents& events, std::istream& in,
                   std::ostream& out, const std::string& editor);

// --- Looking at a shown dialog from another thread (automation, tests) ---

struct ShownControl {
  std::string class_name;  // "Button", "Edit", "Static"
  std::string text;
  DialogRect bounds;  // in the dialog's client area
  bool enabled = false;
  bool checked = false;
  bool tab_stop = false;
  bool check_box = false;
  bool group_box = false;
  std::string font_name;
  int font_height = 0;
  // The width its caption needs in its font (a check box's box included);
  // 0 for controls whose text is no caption (edits).
  int caption_width = 0;
};

struct ShownDialog {
  std::string caption;
  DialogRect bounds;  // on the screen
  int screen_width = 0;
  int screen_height = 0;
  bool visible = false;
  bool has_system_menu = false;
  bool has_minimize_box = false;
  bool has_maximize_box = false;
  std::vector<ShownControl> controls;  // in tab (creation) order
};

// Waits up to timeout_ms for a visible dialog window of this process with the
// caption and describes it. Only Windows shows windows; elsewhere false.
bool FindShownDialog(const std::string& caption, std::uint32_t timeout_ms, ShownDialog& shown);
// Presses the button or check box with that text, as a mouse click would.
bool PressShownControl(const std::string& dialog_caption, const std::string& control_text);
// Replaces the text of the dialog's first edit control, as typing would.
bool TypeIntoShownEdit(const std::string& dialog_caption, const std::string& text);

}  // namespace quendrix::platform
