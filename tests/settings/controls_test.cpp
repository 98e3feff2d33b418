/*
 * Drives the form controls straight from code: a small form holding a group box with a check box
 * and a memo is built, its properties are set, and counters in the handlers show which changes
 * reach OnClick and OnHide. The tests also pin down how the enabled state and the font pass from
 * parent to child, and how the memo brings mixed line breaks to CR LF. Forms and memos are local
 * to a test, so no state passes between tests.
 */
#include "settings/controls.h"

#include <gtest/gtest.h>

namespace quendrix {
namespace {

class TTestForm : public TForm {
 public:
  TTestForm() : TForm("TestForm") {
    Group = Add<TGroupBox>("Group");
    Box = Add<TCheckBox>("Box", Group);
    Memo = Add<TMemo>("Memo", Group);
  }
  TGroupBox* Group;
  TCheckBox* Box;
  TMemo* Memo;
};

TEST(Controls, CheckedChangesRunTheHandlerOncePerChange) {
  TTestForm form;
  int clicks = 0;
  form.Box->OnClick = [&] { ++clicks; };
  form.Box->SetChecked(false);  // no change
  EXPECT_EQ(clicks, 0);
  form.Box->SetChecked(true);
  // Setting the value it already has is no change, so the count stays at 1.
  form.Box->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  form.Box->Click();  // a user's click toggles
  EXPECT_FALSE(form.Box->Checked());
  EXPECT_EQ(clicks, 2);
}

TEST(Controls, AUserCannotClickWhatIsDisabledOrInsideSomethingDisabled) {
  TTestForm form;
  int clicks = 0;
  form.Box->OnClick = [&] { ++clicks; };
  form.Box->SetEnabled(false);
  form.Box->Click();
  EXPECT_FALSE(form.Box->Checked());
  form.Box->SetEnabled(true);
  form.Group->SetEnabled(false);
  // The box keeps its own flag; the disabled group shows only in EffectivelyEnabled, and Click
  // follows that.
  EXPECT_TRUE(form.Box->Enabled());
  EXPECT_FALSE(form.Box->EffectivelyEnabled());
  form.Box->Click();
  EXPECT_EQ(clicks, 0);
  form.Box->SetChecked(true);  // code still can
  EXPECT_EQ(clicks, 1);
}

TEST(Controls, FontComesFromTheNearestOwnFont) {
  TTestForm form;
  form.Font = TFont{"MS Sans Serif", -11};
  EXPECT_EQ(form.Box->EffectiveFont().Name, "MS Sans Serif");
  form.Group->ParentFont = false;
  form.Group->Font = TFont{"Sans Serif", -15};
  EXPECT_EQ(form.Box->EffectiveFont().Height, -15);
}

TEST(Controls, MemoKeepsItsTextAndShowsItAsLines) {
  TMemo memo("m");
  memo.Add("a");
  memo.Add("b");
  EXPECT_EQ(memo.Text(), "a\r\nb\r\n");
  memo.SetText("x\r\ny");  // typed without a final break
  // Add first ends the open line "y", otherwise the result would hold "yz".
  memo.Add("z");
  EXPECT_EQ(memo.Text(), "x\r\ny\r\nz\r\n");
  EXPECT_EQ(memo.Lines().Count(), 3);
  memo.SetLines(TLineList("p\nq"));
  EXPECT_EQ(memo.Text(), "p\r\nq\r\n");
  memo.Clear();
  EXPECT_EQ(memo.Lines().Count(), 0);
}

// The memo's lines as one text, built without the list, agree with the list
// for every kind of line break, wherever it falls.
TEST(Controls, LinesTextAgreesWithTheLineList) {
  const std::string pieces = "a\r\nb\rc\nd\n\r\r\n\n\re";
  for (std::size_t begin = 0; begin <= pieces.size(); ++begin) {
    for (std::size_t end = begin; end <= pieces.size(); ++end) {
      const std::string text = pieces.substr(begin, end - begin);
      EXPECT_EQ(CrLfLines(text), TLineList(text).Text()) << begin << " " << end;
    }
  }
  TMemo memo("m");
  // The length is given because the text holds a zero byte, where a plain literal would end: 8
  // bytes in, 11 out once the break is widened and a final one added.
  memo.SetLinesText(std::string("x\0y\nlast", 8));
  EXPECT_EQ(memo.Text(), std::string("x\0y\r\nlast\r\n", 11));
  memo.SetText("typed\r\nwithout a break");
  EXPECT_EQ(memo.LinesText(), memo.Lines().Text());
}

TEST(Controls, HideRunsTheHandlerOnlyWhenTheFormWasVisible) {
  TTestForm form;
  int hides = 0;
  form.OnHide = [&] { ++hides; };
  form.Hide();
  EXPECT_EQ(hides, 0);
  form.Show();
  form.Hide();
  form.Hide();
  EXPECT_EQ(hides, 1);
}

}  // namespace
}  // namespace quendrix
