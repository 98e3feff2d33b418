// The dialog shown modally where there is no window system: the terminal
// form, driven here by a script on standard input.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "settings/Bksetting.h"
#include "tests/settings/settings_fixture.h"

#ifndef _WIN32

namespace quendrix {
namespace {

class TerminalDialog : public testing_support::SettingsFolder {
 protected:
  // Runs the modal showing with script as standard input.
  int ShowWith(TBkSettingForm& form, const std::string& script) {
    std::istringstream input(script);
    std::ostringstream output;
    std::streambuf* old_in = std::cin.rdbuf(input.rdbuf());
    std::streambuf* old_out = std::cout.rdbuf(output.rdbuf());
    const int result = form.ShowModal();
    std::cin.rdbuf(old_in);
    std::cout.rdbuf(old_out);
    screen_ = output.str();
    return result;
  }
  std::string screen_;
};

// Numbers follow the tab order: 1 OK, 2 Cancel, 3 Enable plugin, 4 the
// template, 5 UU, 6 new tab sheet, 7 convert text, 8 delete UU, 9 TIFF.
TEST_F(TerminalDialog, OkSavesWhatTheScriptChanged) {
  TBkSettingForm form(nullptr, Ini());
  form.SetCaption("Quendrix 3.0.0c");
  EXPECT_EQ(ShowWith(form, "5\n7\n4\n<IMG src=\"%f\">\n..dot\n.\nok\n"), mrOk);
  EXPECT_NE(screen_.find("=== Quendrix 3.0.0c ==="), std::string::npos);
  EXPECT_NE(screen_.find(" [3] [x] Enable plugin"), std::string::npos) << screen_;
  EXPECT_NE(screen_.find("[ ] Show UUEncoded images"), std::string::npos);
  EXPECT_NE(screen_.find("Delete UUEncode after shown  (disabled)"), std::string::npos);
  EXPECT_NE(screen_.find("  | <IMG src=\"%f\" align=baseline border=0>"), std::string::npos);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(Key("UUEncode"), "FALSE");
  EXPECT_EQ(Key("ConvertText"), "FALSE");
  EXPECT_EQ(Key("Enable"), "TRUE");
  EXPECT_EQ(Read(TemplatePath()), "<IMG src=\"%f\">\r\n.dot\r\n");
}

TEST_F(TerminalDialog, CancelRestoresAndStillGivesOk) {
  TBkSettingForm form(nullptr, Ini());
  EXPECT_EQ(ShowWith(form, "3\n4\nnothing\n.\n2\n"), mrOk);
  EXPECT_TRUE(form.ShowPicCheckBox->Checked());
  EXPECT_EQ(form.HtmlCode->Lines().Count(), 6);
  EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(TerminalDialog, DisabledControlsRefuseAndUnknownCommandsAreSaid) {
  TBkSettingForm form(nullptr, Ini());
  EXPECT_EQ(ShowWith(form, "9\n3\n5\n42\nApply\nOK\n"), mrOk);
  EXPECT_NE(screen_.find("That control is disabled."), std::string::npos);
  EXPECT_NE(screen_.find("No control \"42\"."), std::string::npos);
  EXPECT_NE(screen_.find("No control \"Apply\"."), std::string::npos);
  EXPECT_EQ(Key("ShowTIFF"), "TRUE");
  EXPECT_EQ(Key("Enable"), "FALSE");
  EXPECT_EQ(Key("UUEncode"), "TRUE");  // refused while the group was disabled
}

TEST_F(TerminalDialog, TheEndOfInputActsAsCancel) {
  TBkSettingForm form(nullptr, Ini());
  EXPECT_EQ(ShowWith(form, "3\n"), mrOk);
  EXPECT_TRUE(form.ShowPicCheckBox->Checked());
  EXPECT_FALSE(std::filesystem::exists(Ini()));
  EXPECT_EQ(ShowWith(form, "4\nhalf a template\n"), mrOk);
  EXPECT_EQ(form.HtmlCode->Lines().Count(), 6);
}

}  // namespace
}  // namespace quendrix

#endif
