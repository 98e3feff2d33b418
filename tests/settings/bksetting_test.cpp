/*
 * Drives the settings dialog against real INI and template files in the fixture's folder.
 * Constructing a TBkSettingForm already loads the stored values, so a test writes its files first,
 * builds the form, clicks boxes or changes the memo, and then calls a button handler. What was
 * saved is read back through Key and Read, or through a second form on the same INI. Errors arrive
 * in messages_ and diagnostics_, so an empty messages_ means a load or save reported nothing. The
 * SettingForm tests check the base form's path splitting and design without any file.
 */
#include "settings/Bksetting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "settings/settingtexts.h"
#include "tests/settings/settings_fixture.h"

namespace quendrix {
namespace {

using testing_support::SettingsFolder;

// Six lines, each ended by CR LF, the last one included. Text() gives the break after the last
// line too, so leaving it out here would fail the comparisons.
const char DefaultText[] =
    "\"%n\"\r\n<BR>\r\n<P align=left>\r\n<IMG src=\"%f\" align=baseline border=0>\r\n</P>\r\n"
    "<BR>\r\n";

class BkSettings : public SettingsFolder {
 protected:
  // ASSERT_TRUE needs a function returning void. A failed write ends only this helper: the test is
  // marked as failed but goes on.
  void WriteIni(const std::string& text) { ASSERT_TRUE(platform::WriteWholeFile(Ini(), text)); }
  std::vector<TCheckBox*> Boxes(const TBkSettingForm& form) {
    return {form.ShowPicCheckBox,  form.UUCheckBox,   form.DelUUCheckBox,
            form.NewSheetCheckBox, form.TextCheckBox, form.ShowTIFFCheckBox};
  }
};

// No INI file is written here, so the values come from the defaults alone. A missing file is a
// normal first start and gives no message.
TEST_F(BkSettings, WithoutAnIniFileEverySwitchIsOnAndTheTemplateIsTheDefault) {
  TBkSettingForm form(nullptr, Ini());
  for (TCheckBox* box : Boxes(form)) EXPECT_TRUE(box->Checked()) << box->Name();
  EXPECT_EQ(form.HtmlCode->Text(), DefaultText);
  EXPECT_EQ(form.HtmlCode->Lines().Count(), 6);
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(messages_.empty());
}

// An empty value is off, although a missing key is on: the default stands in for an absent key
// only. Blanks and a pair of quotes around the value are dropped before the comparison, which then
// takes the whole word, so TRUE1 is off.
TEST_F(BkSettings, OnlyTrueIgnoringCaseCountsAsOn) {
  const struct {
    const char* stored;
    bool on;
  } cases[] = {{"TRUE", true},
               {"true", true},
               {"True", true},
               {" TRUE ", true},
               {"\"TRUE\"", true},
               {"1", false},
               {"yes", false},
               {"FALSE", false},
               {"", false},
               {"TRUE1", false},
               {"TRUEEEEEEEEEEEE", false}};
  const char* keys[] = {"Enable",      "UUEncode",    "DelUUEncode",
                        "NewTabSheet", "ConvertText", "ShowTIFF"};
  for (const auto& c : cases) {
    std::string ini = "[Setting]\r\n";
    // Every key gets the same value, so the loop over the boxes needs no pairing of box and key.
    for (const char* key : keys) ini += std::string(key) + "=" + c.stored + "\r\n";
    WriteIni(ini);
    TBkSettingForm form(nullptr, Ini());
    for (TCheckBox* box : Boxes(form)) {
      EXPECT_EQ(box->Checked(), c.on) << box->Name() << " <" << c.stored << ">";
    }
  }
}

TEST_F(BkSettings, SectionAndKeyNamesIgnoreCase) {
  WriteIni("[setting]\r\nenable=FALSE\r\nSHOWTIFF=false\r\n");
  TBkSettingForm form(nullptr, Ini());
  EXPECT_FALSE(form.ShowPicCheckBox->Checked());
  EXPECT_FALSE(form.ShowTIFFCheckBox->Checked());
  // UUEncode is not in the file, so it keeps its default beside keys that were found.
  EXPECT_TRUE(form.UUCheckBox->Checked());
}

// A file edited by hand: a byte order mark, bare LF breaks, a key without
// '=', a value ended by a NUL byte and a second "Setting" section read as the
// system reads them.
TEST_F(BkSettings, AHandEditedIniReadsAsTheSystemReadsIt) {
  const char ini[] =
      "\xEF\xBB\xBF[Setting]\nEnable\nUUEncode=FALSE\0\nConvertText=TRUE\0x\n"
      "[Setting]\nNewTabSheet=FALSE\n";
  // The length is passed because the text holds NUL bytes: built from the pointer alone, the
  // string would end after UUEncode=FALSE. The 1 taken off is the literal's own closing NUL.
  WriteIni(std::string(ini, sizeof(ini) - 1));
  TBkSettingForm form(nullptr, Ini());
  // A key without '=' counts as absent, so the default, on, applies.
  EXPECT_TRUE(form.ShowPicCheckBox->Checked());
  EXPECT_FALSE(form.UUCheckBox->Checked());
  // The value ends at its NUL byte. Were the x after it kept, the value would not equal TRUE and
  // the box would be off.
  EXPECT_TRUE(form.TextCheckBox->Checked());
  // Only the first section of that name is searched. The FALSE in the second one would switch this
  // box off if the search went on.
  EXPECT_TRUE(form.NewSheetCheckBox->Checked());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BkSettings, AnHtmlKeyNamingAMissingFileGivesTheDefaultEvenBesideATemplateFile) {
  // This file has the name the dialog saves to. Its text must not appear: a stored html key
  // decides alone, with no fall back to the file beside the INI.
  ASSERT_TRUE(platform::WriteWholeFile(TemplatePath(), "mine\r\n"));
  WriteIni("[Setting]\r\nhtml=" + Path("gone.htm") + "\r\n");
  TBkSettingForm form(nullptr, Ini());
  EXPECT_EQ(form.HtmlCode->Text(), DefaultText);
  EXPECT_TRUE(messages_.empty());
}

// Byte 0x80 is the euro sign in the Western ANSI code page and a control
// character in Latin-1: a path of ANSI bytes must not be taken as Latin-1.
TEST_F(BkSettings, ATemplateWhosePathHoldsAnsiBytesLoads) {
  const std::string path = Path("own") + "\x80.htm";
  ASSERT_TRUE(platform::WriteWholeFile(path, "<IMG src=\"%f\">\r\n"));
  WriteIni("[Setting]\r\nhtml=" + path + "\r\n");
  TBkSettingForm form(nullptr, Ini());
  // A path converted wrongly would name no file, and the default template would show here without
  // any message.
  EXPECT_EQ(form.HtmlCode->Text(), "<IMG src=\"%f\">\r\n");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BkSettings, AnHtmlKeyLongerThanItsBufferIsCutAndNamesNoFile) {
  const std::string long_name = Path(std::string(400, 'n') + ".htm");
  WriteIni("[Setting]\r\nhtml=" + long_name + "\r\n");
  // A size of 255 counts the closing NUL, so 254 characters of the name are left. The 400 letters
  // alone exceed that, however short the test folder's path is.
  EXPECT_EQ(platform::ProfileReadString(Ini(), "Setting", "html", "", 255),
            long_name.substr(0, 254));
  TBkSettingForm form(nullptr, Ini());
  EXPECT_EQ(form.HtmlCode->Text(), DefaultText);
}

TEST_F(BkSettings, OkWritesTheSwitchesTheTemplateAndItsPath) {
  TBkSettingForm form(nullptr, Ini());
  form.UUCheckBox->Click();
  form.TextCheckBox->Click();
  form.HtmlCode->SetText("<IMG src=\"%f\">\r\nlast line typed without a break");
  // Shown first, so that the Visible check below proves that OK hides the form.
  form.Show();
  form.OKButtonClick();
  EXPECT_EQ(form.ModalResult, mrOk);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(Key("Enable"), "TRUE");
  EXPECT_EQ(Key("UUEncode"), "FALSE");
  // Switching UUEncode off disables the delete box but leaves its check mark, so TRUE is still
  // stored.
  EXPECT_EQ(Key("DelUUEncode"), "TRUE");
  EXPECT_EQ(Key("NewTabSheet"), "TRUE");
  EXPECT_EQ(Key("ConvertText"), "FALSE");
  EXPECT_EQ(Key("ShowTIFF"), "TRUE");
  // IniFolder ends with its separator, so the file name is simply appended.
  EXPECT_EQ(Key("html"), form.IniFolder() + "Quendrix.htm");
  // The memo is saved line by line with a CR LF after each, so the last line gains the break it
  // was typed without.
  EXPECT_EQ(Read(TemplatePath()), "<IMG src=\"%f\">\r\nlast line typed without a break\r\n");
  TBkSettingForm again(nullptr, Ini());
  EXPECT_FALSE(again.UUCheckBox->Checked());
  EXPECT_FALSE(again.TextCheckBox->Checked());
  EXPECT_EQ(again.HtmlCode->Lines(), form.HtmlCode->Lines());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BkSettings, CancelBringsBackTheStoredValues) {
  WriteIni("[Setting]\r\nConvertText=FALSE\r\n");
  TBkSettingForm form(nullptr, Ini());
  form.TextCheckBox->Click();
  form.ShowPicCheckBox->Click();
  form.HtmlCode->Clear();
  form.Show();
  form.CancelButtonClick();
  // Cancel gives mrOk as well, so the result does not tell a caller which button was pressed.
  EXPECT_EQ(form.ModalResult, mrOk);
  EXPECT_FALSE(form.TextCheckBox->Checked());
  EXPECT_TRUE(form.ShowPicCheckBox->Checked());
  // The click on ShowPicCheckBox had disabled this box. Cancel must restore the enabled states
  // along with the values.
  EXPECT_TRUE(form.UUCheckBox->Enabled());
  EXPECT_EQ(form.HtmlCode->Text(), DefaultText);
  EXPECT_FALSE(std::filesystem::exists(TemplatePath()));
}

// An empty template file differs from a missing one: it loads as no lines, while a missing file
// brings the default back.
TEST_F(BkSettings, AnEmptyMemoIsSavedAsAnEmptyFileAndLoadsBackEmpty) {
  TBkSettingForm form(nullptr, Ini());
  form.HtmlCode->Clear();
  form.OKButtonClick();
  EXPECT_EQ(Read(TemplatePath()), "");
  TBkSettingForm again(nullptr, Ini());
  EXPECT_EQ(again.HtmlCode->Text(), "");
  EXPECT_EQ(again.HtmlCode->Lines().Count(), 0);
}

TEST_F(BkSettings, TheTemplateKeepsEveryByteOfEveryLine) {
  TLineList lines;
  std::string all;
  for (int c = 0; c < 256; ++c) {
    // CR and LF are left out because they would split the line. The other 254 byte values, NUL
    // included, have to survive within one line.
    if (c != '\r' && c != '\n') all.push_back(static_cast<char>(c));
  }
  lines.Add(all);
  lines.Add("");
  lines.Add("\xCE\xC4\xBC\xFE <IMG src=\"%f\">");
  // An empty last line is kept only if it is written with a break of its own and the reader does
  // not drop it.
  lines.Add("");
  TBkSettingForm form(nullptr, Ini());
  form.HtmlCode->SetLines(lines);
  form.OKButtonClick();
  TBkSettingForm again(nullptr, Ini());
  EXPECT_EQ(again.HtmlCode->Lines(), lines);
}

TEST_F(BkSettings, GarbageFilesLoadWithoutHarm) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::minstd_rand random(11);
  std::string garbage;
  for (int i = 0; i < 65536; ++i) garbage.push_back(static_cast<char>(random()));
  // 65536 random bytes and 524288 letters, 589824 bytes in all, so the template is long as well as
  // malformed.
  const std::string bytes = garbage + std::string(1 << 19, 'x');
  ASSERT_TRUE(platform::WriteWholeFile(Path("garbage.htm"), bytes));
  // The html key stands before the garbage, so it is found whatever the random bytes after it look
  // like.
  WriteIni("[Setting]\r\nhtml=" + Path("garbage.htm") + "\r\n" + garbage);
  TBkSettingForm form(nullptr, Ini());
  EXPECT_TRUE(messages_.empty());
  // The bytes may hold bare breaks, so the text is compared in its CR LF form rather than byte for
  // byte.
  EXPECT_EQ(form.HtmlCode->Text(), CrLfLines(bytes));
  form.OKButtonClick();
  EXPECT_EQ(Read(TemplatePath()), CrLfLines(bytes));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BkSettings, UncheckingEnableDisablesTheWholeGroup) {
  TBkSettingForm form(nullptr, Ini());
  form.ShowPicCheckBox->Click();
  for (TControl* control : std::vector<TControl*>{
           form.SettingGroupBox, form.HtmlCode, form.MacroLabel1, form.MacroLabel2, form.UUCheckBox,
           form.HTMLLabel, form.NewSheetCheckBox, form.TextCheckBox, form.DelUUCheckBox,
           form.ShowTIFFCheckBox}) {
    EXPECT_FALSE(control->Enabled()) << control->Name();
  }
  // OK stays outside the disabled group, so that switching the plugin off can still be saved.
  EXPECT_TRUE(form.OKButton->Enabled());
  form.ShowPicCheckBox->Click();
  EXPECT_TRUE(form.DelUUCheckBox->Enabled());
  EXPECT_TRUE(form.HtmlCode->Enabled());
}

TEST_F(BkSettings, DeleteUuFollowsUuAndReturnsWithEnableOnlyWhenUuIsChecked) {
  TBkSettingForm form(nullptr, Ini());
  form.UUCheckBox->Click();
  EXPECT_FALSE(form.DelUUCheckBox->Enabled());
  form.UUCheckBox->Click();
  EXPECT_TRUE(form.DelUUCheckBox->Enabled());
  // UU is now off. Enable goes off and on again, which brings UUCheckBox back but must leave the
  // delete box disabled, since its own condition still fails.
  form.UUCheckBox->Click();
  form.ShowPicCheckBox->Click();
  form.ShowPicCheckBox->Click();
  EXPECT_FALSE(form.DelUUCheckBox->Enabled());
  EXPECT_TRUE(form.UUCheckBox->Enabled());
}

// Whatever the stored switches and whatever the form showed before, a load
// leaves the group and DelUUCheckBox enabled as the two handlers' rules say.
TEST_F(BkSettings, AfterALoadTheEnabledStatesFollowTheLoadedSwitches) {
  // The order of the rows matters to the reloaded form, which carries the state of one row into
  // the next. The first four rows are the four combinations. The last three add the jumps from all
  // off to all on, from all on to all off, and from all off to Enable alone.
  const struct {
    const char* enable;
    const char* uu;
    bool group;
    bool del_uu;
  } cases[] = {{"TRUE", "TRUE", true, true},    {"TRUE", "FALSE", true, false},
               {"FALSE", "TRUE", false, false}, {"FALSE", "FALSE", false, false},
               {"TRUE", "TRUE", true, true},    {"FALSE", "FALSE", false, false},
               {"TRUE", "FALSE", true, false}};
  // Built before any INI is written, so it starts with every switch on. It lives through all rows,
  // while fresh is built anew for each.
  TBkSettingForm reloaded(nullptr, Ini());
  for (const auto& c : cases) {
    WriteIni(std::string("[Setting]\r\nEnable=") + c.enable + "\r\nUUEncode=" + c.uu + "\r\n");
    TBkSettingForm fresh(nullptr, Ini());
    reloaded.LoadSettings();
    for (const TBkSettingForm* form : {&fresh, &reloaded}) {
      const std::string what =
          std::string(form == &fresh ? "fresh " : "reloaded ") + c.enable + " " + c.uu;
      EXPECT_EQ(form->SettingGroupBox->Enabled(), c.group) << what;
      EXPECT_EQ(form->TextCheckBox->Enabled(), c.group) << what;
      EXPECT_EQ(form->DelUUCheckBox->Enabled(), c.del_uu) << what;
      EXPECT_EQ(form->DelUUCheckBox->EffectivelyEnabled(), c.del_uu) << what;
      EXPECT_FALSE(form->ShowTIFFCheckBox->Enabled()) << what;
    }
  }
}

TEST_F(BkSettings, TheTiffBoxShowsItsValueButNothingEnablesIt) {
  WriteIni("[Setting]\r\nShowTIFF=FALSE\r\n");
  TBkSettingForm form(nullptr, Ini());
  EXPECT_FALSE(form.ShowTIFFCheckBox->Checked());
  // A click on a disabled box changes nothing, so the stored FALSE stays.
  form.ShowTIFFCheckBox->Click();
  EXPECT_FALSE(form.ShowTIFFCheckBox->Checked());
  form.ShowPicCheckBox->Click();
  form.ShowPicCheckBox->Click();
  form.UUCheckBox->Click();
  // Cancel reloads the INI and OK then saves, so these two lines pass the value through a load and
  // a write as well. Neither may enable the box or alter FALSE.
  form.CancelButtonClick();
  form.OKButtonClick();
  EXPECT_FALSE(form.ShowTIFFCheckBox->Enabled());
  EXPECT_EQ(Key("ShowTIFF"), "FALSE");
}

TEST_F(BkSettings, AnIniThatCannotBeWrittenIsReportedAndNothingElseIsWritten) {
  TBkSettingForm form(nullptr, Path("no-such-folder") + "/" + "x.ini");
  form.OKButtonClick();
  // One message, not one per step: saving stops at the first write that fails.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "\xCE\xC4\xBC\xFE\xB6\xC1\xD0\xB4\xB3\xF6\xB4\xED!");
  EXPECT_EQ(diagnostics_,
            std::vector<std::string>{"saving the settings: the INI file cannot be written"});
  EXPECT_TRUE(form.ShowPicCheckBox->Checked());  // the controls keep the user's values
}

TEST_F(BkSettings, ATemplateThatCannotBeWrittenLeavesHtmlAsItWas) {
  WriteIni("[Setting]\r\nhtml=" + Path("old.htm") + "\r\n");
  // Saving goes in the order switches, template, html key. The failure in the middle leaves the
  // new switches stored and html still naming the old file, so the INI never points to a template
  // that was not written.
  std::filesystem::create_directory(TemplatePath());  // a folder where the file should go
  TBkSettingForm form(nullptr, Ini());
  form.TextCheckBox->Click();
  form.OKButtonClick();
  // The one message comes from the save. The missing old.htm was passed over silently when the
  // form loaded.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], FileErrorText);
  EXPECT_EQ(diagnostics_,
            std::vector<std::string>{"saving the settings: the template file cannot be written"});
  EXPECT_EQ(Key("ConvertText"), "FALSE");  // written before the template failed
  EXPECT_EQ(Key("html"), Path("old.htm"));
}

#ifndef _WIN32
// Only POSIX opens a folder as a file, so only there a template can exist
// and still fail to be read.
TEST_F(BkSettings, ATemplateThatCannotBeReadIsReportedAndTheSwitchesStay) {
  std::filesystem::create_directory(Path("folder.htm"));
  WriteIni("[Setting]\r\nEnable=FALSE\r\nhtml=" + Path("folder.htm") + "\r\n");
  TBkSettingForm form(nullptr, Ini());
  // A template that is missing loads the default silently, but one that exists and cannot be read
  // is reported.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], FileErrorText);
  EXPECT_EQ(diagnostics_,
            std::vector<std::string>{"loading the settings: the template file cannot be read"});
  // The failed template does not undo the switches: Enable=FALSE from the same INI still holds.
  EXPECT_FALSE(form.ShowPicCheckBox->Checked());
}
#endif

TEST_F(BkSettings, WithoutAnIniFileNameNothingIsReadOrWritten) {
  TBkSettingForm form(nullptr);
  EXPECT_EQ(form.IniFileName(), "");
  EXPECT_TRUE(form.ShowTIFFCheckBox->Checked());
  form.OKButtonClick();
  // Without a name the load is silent and gives the defaults, but OK has nowhere to save and
  // reports it once.
  EXPECT_EQ(messages_.size(), 1u);
  form.Show();
  form.Hide();
  EXPECT_EQ(form.ModalResult, mrNone);  // no hide handler on this form
}

// A backslash, a slash and a colon all count as separators, and the folder keeps the last one. So
// C:x.ini gives C: with no backslash added, which would name another folder, and a bare file name
// gives an empty folder.
TEST(SettingForm, IniFolderEndsAtTheLastSeparator) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {{"C:\\P\\x.ini", "C:\\P\\"},
               {"C:x.ini", "C:"},
               {"x.ini", ""},
               {"C:\\a.b\\c:d\\x", "C:\\a.b\\c:d\\"},
               {"C:\\a\\b:c", "C:\\a\\b:"},
               {"/home/u/x.ini", "/home/u/"},
               {"", ""}};
  for (const auto& c : cases) {
    TSettingForm form(nullptr, c.path);
    EXPECT_EQ(form.IniFileName(), c.path);
    EXPECT_EQ(form.IniFolder(), c.folder) << c.path;
  }
}

TEST(SettingForm, TheBaseDesign) {
  TSettingForm form(nullptr);
  EXPECT_EQ(form.Caption(), "\xB2\xCE\xCA\xFD\xC9\xE8\xD6\xC3");
  EXPECT_EQ(form.Left, 192);
  EXPECT_EQ(form.Width, 278);
  EXPECT_EQ(form.Height, 389);
  EXPECT_EQ(form.Position, poScreenCenter);
  // A negative height follows the Windows convention: it measures the characters themselves, not
  // the whole line cell.
  EXPECT_EQ(form.Font, (TFont{"MS Sans Serif", -11, DEFAULT_CHARSET, clWindowText}));
  EXPECT_EQ(form.OKButton->Top, 326);
  EXPECT_EQ(form.CancelButton->Top, 325);
  // The buttons do not take over the form's MS Sans Serif at -11, but have a font of their own.
  EXPECT_EQ(form.OKButton->EffectiveFont().Name, "Sans Serif");
  EXPECT_EQ(form.CancelButton->EffectiveFont().Height, -15);
  EXPECT_EQ(form.IniFolder(), "");
}

TEST_F(BkSettings, TheDesign) {
  TBkSettingForm form(nullptr, Ini());
  EXPECT_EQ(form.Caption(), "");
  EXPECT_FALSE(form.BorderIcons);
  EXPECT_EQ((std::vector<int>{form.Left, form.Top, form.Width, form.Height}),
            (std::vector<int>{609, 188, 312, 478}));
  EXPECT_EQ((std::vector<int>{form.OKButton->Left, form.OKButton->Top, form.CancelButton->Left,
                              form.CancelButton->Top}),
            (std::vector<int>{125, 411, 214, 410}));
  // Rows stand in the order of Controls(), since the loop compares by index. Tab orders count
  // within a parent: 0 to 3 on the form, then again from 0 inside the group box, with -1 for the
  // labels. A control added to the form needs its row at the same position.
  const struct {
    const char* name;
    int left, top, width, height;
    const char* caption;
    int tab_order;
    const char* parent;
  } design[] = {
      {"OKButton", 125, 411, 75, 25, "OK", 0, "BkSettingForm"},
      {"CancelButton", 214, 410, 75, 25, "Cancel", 1, "BkSettingForm"},
      {"ShowPicCheckBox", 8, 7, 137, 17, "Enable plugin", 2, "BkSettingForm"},
      {"SettingGroupBox", 4, 32, 284, 367, "Settings", 3, "BkSettingForm"},
      {"MacroLabel1", 16, 199, 108, 15, "%f -> File path", -1, "SettingGroupBox"},
      {"MacroLabel2", 152, 199, 108, 15, "%n -> File name", -1, "SettingGroupBox"},
      {"HTMLLabel", 16, 28, 153, 15, "HTML to show images", -1, "SettingGroupBox"},
      {"HtmlCode", 16, 51, 249, 139, "", 0, "SettingGroupBox"},
      {"UUCheckBox", 16, 308, 257, 17, "Show UUEncoded images", 1, "SettingGroupBox"},
      {"NewSheetCheckBox", 16, 226, 256, 17, "Show images in new tabsheet", 2, "SettingGroupBox"},
      {"TextCheckBox", 16, 255, 254, 17, "Convert solo plain text to HTML", 3, "SettingGroupBox"},
      {"DelUUCheckBox", 35, 338, 213, 17, "Delete UUEncode after shown", 4, "SettingGroupBox"},
      {"ShowTIFFCheckBox", 16, 281, 254, 17, "Show TIFF images (in test)", 5, "SettingGroupBox"},
  };
  // An ASSERT, because the loop indexes Controls() by the table's size and must not run when the
  // form has fewer controls.
  ASSERT_EQ(form.Controls().size(), std::size(design));
  for (std::size_t i = 0; i < std::size(design); ++i) {
    const TControl& control = *form.Controls()[i];
    EXPECT_EQ(control.Name(), design[i].name);
    EXPECT_EQ((std::vector<int>{control.Left, control.Top, control.Width, control.Height,
                                control.TabOrder}),
              (std::vector<int>{design[i].left, design[i].top, design[i].width, design[i].height,
                                design[i].tab_order}))
        << design[i].name;
    EXPECT_EQ(control.Caption(), design[i].caption);
    EXPECT_EQ(control.Parent()->Name(), design[i].parent);
    if (control.Kind() != CK_BUTTON) {
      EXPECT_EQ(control.EffectiveFont(), (TFont{"Sans Serif", -15, DEFAULT_CHARSET, clWindowText}))
          << design[i].name;
    }
  }
  EXPECT_EQ(form.HtmlCode->ScrollBars, ssBoth);
}

}  // namespace
}  // namespace quendrix
