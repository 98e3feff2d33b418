#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dialog.h"

namespace quendrix::platform {
namespace {

DialogControl Control(DialogKind kind, const char* caption, int parent, int tab_order) {
  DialogControl control;
  control.kind = kind;
  control.caption = caption;
  control.parent = parent;
  control.tab_order = tab_order;
  return control;
}

// A stand-in owner: one check box that a button disables, a memo, and a
// close button; every event is recorded.
struct Owner {
  DialogDescription dialog;
  std::vector<std::string> log;
  bool done = false;

  Owner() {
    dialog.caption = "Test";
    // A control is known by its index here, which parents and callbacks use too; parent -1 means
    // the dialog itself.
    dialog.controls = {Control(DialogKind::DK_BUTTON, "Close", -1, 1),
                       Control(DialogKind::DK_GROUPBOX, "Group", -1, 0),
                       Control(DialogKind::DK_CHECKBOX, "Box", 1, 1),
                       Control(DialogKind::DK_MEMO, "", 1, 0),
                       Control(DialogKind::DK_LABEL, "A label", 1, -1)};
    dialog.controls[3].text = "one\r\n";
  }

  DialogEvents Events() {
    // The callbacks capture this, so the Owner must outlive them and stay in place.
    DialogEvents events;
    events.clicked = [this](int i) {
      log.push_back("click " + std::to_string(i));
      if (i == 2) dialog.controls[2].checked = !dialog.controls[2].checked;
      if (i == 0) done = true;
    };
    events.text_changed = [this](int i, const std::string& text) {
      log.push_back("text " + std::to_string(i) + " " + text);
      dialog.controls[static_cast<std::size_t>(i)].text = text;
    };
    events.close_requested = [this] { log.push_back("close"); };
    events.current = [this] { return dialog; };
    events.finished = [this] { return done; };
    return events;
  }

  // With an empty editor, new memo text is read from the script's own lines.
  std::string Run(const std::string& script, const std::string& editor = {}) {
    std::istringstream in(script);
    std::ostringstream out;
    RunTextDialog(dialog, Events(), in, out, editor);
    return out.str();
  }
};

TEST(DialogTabSequence, GroupsBringTheirControlsRightAfterThem) {
  Owner owner;
  // Group (0) precedes Close (1); inside it the memo (0) precedes Box (1), and the label's -1 puts
  // it last.
  EXPECT_EQ(DialogTabSequence(owner.dialog), (std::vector<int>{1, 3, 2, 4, 0}));
  owner.dialog.controls[1].parent = 2;  // a loop never reaches the dialog
  owner.dialog.controls[2].parent = 1;
  EXPECT_EQ(DialogTabSequence(owner.dialog).size(), 5u);
  EXPECT_LE(DialogDepth(owner.dialog, 4), 5);  // bounded, not endless
}

// The settings dialog's layout in miniature: two labels on one row inside a
// group box, a check box below them, a check box outside the group.
TEST(DialogRoomRight, ACaptionGrowsUpToItsNeighbourOrItsFrame) {
  DialogDescription dialog;
  dialog.controls = {Control(DialogKind::DK_GROUPBOX, "Settings", -1, 0),
                     Control(DialogKind::DK_LABEL, "%f -> File path", 0, -1),
                     Control(DialogKind::DK_LABEL, "%n -> File name", 0, -1),
                     Control(DialogKind::DK_CHECKBOX, "Delete UUEncode after shown", 0, 1),
                     Control(DialogKind::DK_CHECKBOX, "Enable plugin", -1, 1),
                     Control(DialogKind::DK_LABEL, "cramped", 0, -1)};
  dialog.controls[0].bounds = {4, 32, 284, 367};
  dialog.controls[1].bounds = {20, 231, 108, 15};
  dialog.controls[2].bounds = {156, 231, 108, 15};
  dialog.controls[3].bounds = {39, 370, 213, 17};
  dialog.controls[4].bounds = {8, 7, 137, 17};
  dialog.controls[5].bounds = {20, 100, 280, 15};  // already past the frame
  const struct {
    int index;
    int right;
  } cases[] = {
      {1, 156 - 6},      // stops short of the label beside it
      {2, 4 + 284 - 6},  // the last on its row reaches the group's frame
      {3, 4 + 284 - 6},  // a row of its own
      {4, 304 - 6},      // outside the group: the dialog's client area
      {5, 20 + 280},     // never narrower than it was designed
  };
  for (const auto& c : cases) EXPECT_EQ(DialogRoomRight(dialog, c.index, 304), c.right) << c.index;
  dialog.controls[4].parent = 9;  // a parent out of range counts as the dialog
  EXPECT_EQ(DialogRoomRight(dialog, 4, 304), 304 - 6);
}

// Only a caption that the frame cuts off makes the dialog and its group
// boxes grow: growing gives no room beside a neighbour.
TEST(DialogGrowthToFit, TheFrameGrowsForTheWidestCaptionItStops) {
  DialogDescription dialog;
  dialog.bounds = {0, 0, 312, 478};
  dialog.controls = {Control(DialogKind::DK_GROUPBOX, "Settings", -1, 0),
                     Control(DialogKind::DK_LABEL, "%f -> File path", 0, -1),
                     Control(DialogKind::DK_LABEL, "%n -> File name", 0, -1),
                     Control(DialogKind::DK_CHECKBOX, "Delete UUEncode after shown", 0, 1)};
  dialog.controls[0].bounds = {4, 32, 284, 367};
  dialog.controls[1].bounds = {20, 231, 108, 15};
  dialog.controls[2].bounds = {156, 231, 108, 15};
  dialog.controls[3].bounds = {39, 370, 213, 17};
  const struct {
    std::vector<int> widths;
    int growth;
  } cases[] = {
      {{0, 0, 0, 0}, 0},     {{0, 120, 120, 243}, 0},  // everything fits
      {{0, 0, 0, 246}, 3},                             // the check box passes the frame by 3
      {{0, 500, 0, 0}, 0},                             // the label beside stops it, not the frame
      {{0, 0, 130, 250}, 7},                           // the widest shortfall counts
      {{0, 0, 0}, 0},                                  // widths missing for the last controls
  };
  for (const auto& c : cases) EXPECT_EQ(DialogGrowthToFit(dialog, c.widths, 304), c.growth);
  const DialogDescription grown = DialogGrown(dialog, 3);
  EXPECT_EQ(grown.bounds.width, 315);
  EXPECT_EQ(grown.controls[0].bounds, (DialogRect{4, 32, 287, 367}));
  EXPECT_EQ(grown.controls[3].bounds, dialog.controls[3].bounds);
  EXPECT_EQ(DialogRoomRight(grown, 3, 307), 4 + 287 - 6);
}

TEST(TextDialog, NumbersFollowTheTabOrderAndButtonsGoByName) {
  Owner owner;
  // Screen number 2 is Box, also index 2 by coincidence: memo 1 has index 3 and Close 3 has index
  // 0. The [x] can only come from a redraw between the two clicks.
  const std::string screen = owner.Run("2\n2\nclose\n");
  EXPECT_EQ(owner.log, (std::vector<std::string>{"click 2", "click 2", "click 0"}));
  EXPECT_NE(screen.find(" [1]     text, 1 line\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("       | one\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" [2]     [x] Box\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" [3] < Close >\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("         A label\n"), std::string::npos) << screen;
}

TEST(TextDialog, TypedLinesEndAtALoneDotAndLoseOneLeadingDot) {
  Owner owner;
  // ".." becomes ".", "...x" becomes "..x", the blank line stays, and the 3 after the lone dot is
  // a command again.
  owner.Run("1\nfirst\n..\n...x\n\n.\n3\n");
  ASSERT_EQ(owner.log.size(), 2u);
  EXPECT_EQ(owner.log[0], "text 3 first\r\n.\r\n..x\r\n\r\n");
}

TEST(TextDialog, DisabledControlsAndTheEndOfInput) {
  Owner owner;
  owner.dialog.controls[2].enabled = false;
  // The blank line raises no event, and running out of input logs "close" though nothing set done.
  const std::string screen = owner.Run("2\n \n9\n");
  EXPECT_NE(screen.find("That control is disabled."), std::string::npos);
  EXPECT_NE(screen.find("No control \"9\"."), std::string::npos);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"close"}));
}

TEST(TextDialog, InputEndingInsideTheTypedLinesChangesNothing) {
  Owner owner;
  owner.Run("1\nunfinished\n");
  EXPECT_EQ(owner.log, (std::vector<std::string>{"close"}));
}

#ifndef _WIN32
TEST(TextDialog, TheEditorEditsTheMemoThroughAFile) {
  Owner owner;
  const std::string script = ::testing::TempDir() + "quendrix_editor.sh";
  {
    std::ofstream file(script);
    // The shell's $(...) strips the final newline but keeps the carriage return, so this proves
    // the file held CR LF; the LF lines written back return as CR LF.
    file << "test \"$(cat \"$1\")\" = \"$(printf 'one\\r')\" || exit 1\n"
         << "printf 'edited\\nby the editor\\n' > \"$1\"\n";
  }
  owner.Run("1\n3\n", "sh " + script);
  ASSERT_EQ(owner.log.size(), 2u);
  EXPECT_EQ(owner.log[0], "text 3 edited\r\nby the editor\r\n");
  Owner failing;
  // A non-zero exit raises no text event, and the dialog goes on to take the 3.
  const std::string screen = failing.Run("1\n3\n", "false");
  EXPECT_EQ(failing.log, (std::vector<std::string>{"click 0"}));
  EXPECT_NE(screen.find("The editor failed"), std::string::npos);
  std::filesystem::remove(script);
}
#endif

TEST(ShownDialog, NothingIsShownWithoutAWindow) {
  ShownDialog shown;
  EXPECT_FALSE(FindShownDialog("No such dialog", 0, shown));
  EXPECT_FALSE(PressShownControl("No such dialog", "OK"));
}

}  // namespace
}  // namespace quendrix::platform
