// The dialog as a real Windows window: a second thread looks at it and
// clicks it the way a user would, while the test thread sits in ShowModal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/dialog.h"
#include "settings/Bksetting.h"
#include "tests/settings/settings_fixture.h"

#ifdef _WIN32

namespace quendrix {
namespace {

// The driver thread looks for the window by this text alone, so each test must give it to the form
// with SetCaption before ShowModal starts.
const char Caption[] = "Quendrix 3.0.0c";

// Each test body builds a form and passes ShowAndDrive a lambda that acts as the user. The lambda
// works on snapshots of the window, and the checks after ShowAndDrive look at the form and the
// files once the dialog has closed.
class WindowDialog : public testing_support::SettingsFolder {
 protected:
  // GTEST_SKIP returns from SetUp at once, so without a display no folder is made and the test
  // body does not run.
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display to show windows on";
    SettingsFolder::SetUp();
  }

  // Shows the form modally while user() drives it from a second thread; the
  // dialog is cancelled at the end whatever user() managed, so no failure
  // can leave the test waiting.
  template <typename User>
  int ShowAndDrive(TBkSettingForm& form, User user) {
    // The lambda captures form, user and the caller's locals by reference, so this thread must end
    // before ShowAndDrive returns.
    std::thread driver([&] {
      platform::ShownDialog shown;
      if (platform::FindShownDialog(Caption, 20000, shown)) {
        // An ASSERT that fails inside user() returns from that lambda only. Control comes back
        // here and the cancel loop below still runs.
        user(shown);
      } else {
        ADD_FAILURE() << "the dialog never appeared";
      }
      // Pressing once might not be enough, so the press repeats until no window with this caption
      // is found. After a user() that closed the dialog itself there is normally nothing left to
      // cancel.
      while (platform::FindShownDialog(Caption, 0, shown)) {
        platform::PressShownControl(Caption, "Cancel");
        platform::SleepMilliseconds(50);
      }
    });
    const int result = form.ShowModal();
    // A std::thread that is destroyed while still joinable ends the program, so the join has to
    // come before the return.
    driver.join();
    return result;
  }

  // Gives the first control with exactly this text, or null. The pointer leads into shown.controls
  // and is valid only as long as that snapshot lives.
  static const platform::ShownControl* Find(const platform::ShownDialog& shown,
                                            const std::string& text) {
    for (const auto& control : shown.controls) {
      if (control.text == text) return &control;
    }
    return nullptr;
  }

  // Takes a new snapshot. One taken before a click still holds the old state, so tests call this
  // after pressing something.
  static platform::ShownDialog Look() {
    platform::ShownDialog shown;
    EXPECT_TRUE(platform::FindShownDialog(Caption, 20000, shown));
    return shown;
  }
};

// Someone may look at the open dialog: a script that takes a screenshot
// names a folder; we say when the dialog is up and wait for the picture.
void OfferScreenshot() {
  const char* folder = std::getenv("QUENDRIX_SCREENSHOT_DIR");
  if (folder == nullptr) return;
  const std::string open = std::string(folder) + "/dialog-open";
  const std::string done = std::string(folder) + "/dialog-shot-done";
  platform::WriteWholeFile(open, "open\n");
  // At most 300 waits of 100 ms, about 30 seconds, so a script that never delivers its picture
  // cannot hang the test.
  for (int waited = 0; waited < 300 && !platform::FileExists(done); ++waited) {
    platform::SleepMilliseconds(100);
  }
}

TEST_F(WindowDialog, ShowsTheDesignAndOkSavesWhatWasClicked) {
  TBkSettingForm form(nullptr, Ini());
  form.SetCaption(Caption);
  const int result = ShowAndDrive(form, [&](const platform::ShownDialog& shown) {
    OfferScreenshot();
    EXPECT_FALSE(shown.has_system_menu);
    EXPECT_FALSE(shown.has_minimize_box);
    EXPECT_FALSE(shown.has_maximize_box);
    // Wider than designed only as far as the captions need (below).
    EXPECT_GE(shown.bounds.width, 312);
    EXPECT_EQ(shown.bounds.height, 478);
    EXPECT_NEAR(shown.bounds.left, (shown.screen_width - shown.bounds.width) / 2, 1);
    EXPECT_NEAR(shown.bounds.top, (shown.screen_height - 478) / 2, 1);
    ASSERT_EQ(shown.controls.size(), 13u);
    // Tab stops come first, in tab order; the group box lies beneath the rest.
    const char* order[] = {"OK",
                           "Cancel",
                           "Enable plugin",
                           nullptr,
                           "Show UUEncoded images",
                           "Show images in new tabsheet",
                           "Convert solo plain text to HTML",
                           "Delete UUEncode after shown",
                           "Show TIFF images (in test)"};
    for (std::size_t i = 0; i < std::size(order); ++i) {
      EXPECT_TRUE(shown.controls[i].tab_stop) << i;
      if (order[i] != nullptr) {
        EXPECT_EQ(shown.controls[i].text, order[i]);
      }
    }
    EXPECT_EQ(shown.controls[3].class_name, "Edit");
    EXPECT_EQ(shown.controls[3].text, form.HtmlCode->Text());
    EXPECT_TRUE(shown.controls.back().group_box);
    const auto* tiff = Find(shown, "Show TIFF images (in test)");
    ASSERT_NE(tiff, nullptr);
    EXPECT_FALSE(tiff->enabled);
    EXPECT_TRUE(tiff->checked);
    const auto* uu = Find(shown, "Show UUEncoded images");
    EXPECT_EQ(uu->bounds, (platform::DialogRect{4 + 16, 32 + 308, 257, 17}));
    EXPECT_EQ(uu->font_name, "Sans Serif");
    EXPECT_EQ(uu->font_height, -15);
    EXPECT_EQ(Find(shown, "OK")->bounds, (platform::DialogRect{125, 411, 75, 25}));
    // Every label and check box shows its whole caption in the font this
    // system gives "Sans Serif", and stays inside the group's frame, which
    // grows with the dialog.
    const auto* group = Find(shown, "Settings");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->bounds.width - 284, shown.bounds.width - 312);
    for (const auto& control : shown.controls) {
      if (control.caption_width == 0) continue;
      EXPECT_LE(control.caption_width, control.bounds.width) << control.text;
      if (control.bounds.top > group->bounds.top) {
        EXPECT_LE(control.bounds.left + control.bounds.width,
                  group->bounds.left + group->bounds.width)
            << control.text;
      }
    }

    ASSERT_TRUE(platform::PressShownControl(Caption, "Show TIFF images (in test)"));
    ASSERT_TRUE(platform::PressShownControl(Caption, "Show UUEncoded images"));
    platform::ShownDialog after = Look();
    EXPECT_FALSE(Find(after, "Show UUEncoded images")->checked);
    EXPECT_FALSE(Find(after, "Delete UUEncode after shown")->enabled);
    EXPECT_TRUE(Find(after, "Show TIFF images (in test)")->checked);
    ASSERT_TRUE(platform::PressShownControl(Caption, "Enable plugin"));
    after = Look();
    EXPECT_FALSE(Find(after, "Convert solo plain text to HTML")->enabled);
    EXPECT_FALSE(Find(after, "Settings")->enabled);
    ASSERT_TRUE(platform::PressShownControl(Caption, "Enable plugin"));
    ASSERT_TRUE(platform::TypeIntoShownEdit(Caption, "<IMG src=\"%f\">\r\ntyped"));
    ASSERT_TRUE(platform::PressShownControl(Caption, "OK"));
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(Key("Enable"), "TRUE");
  EXPECT_EQ(Key("UUEncode"), "FALSE");
  EXPECT_EQ(Key("ShowTIFF"), "TRUE");
  EXPECT_EQ(Key("html"), TemplatePath());
  EXPECT_EQ(Read(TemplatePath()), "<IMG src=\"%f\">\r\ntyped\r\n");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowDialog, CancelBringsBackTheStoredValues) {
  // The file must exist before the form is built with its path, so that the box starts out
  // unchecked.
  ASSERT_TRUE(platform::WriteWholeFile(Ini(), "[Setting]\r\nConvertText=FALSE\r\n"));
  TBkSettingForm form(nullptr, Ini());
  form.SetCaption(Caption);
  const int result = ShowAndDrive(form, [&](const platform::ShownDialog& shown) {
    EXPECT_FALSE(Find(shown, "Convert solo plain text to HTML")->checked);
    ASSERT_TRUE(platform::PressShownControl(Caption, "Convert solo plain text to HTML"));
    ASSERT_TRUE(platform::TypeIntoShownEdit(Caption, "gone\r\n"));
    EXPECT_TRUE(Find(Look(), "Convert solo plain text to HTML")->checked);
    ASSERT_TRUE(platform::PressShownControl(Caption, "Cancel"));
  });
  // Cancel also ends ShowModal with mrOk, so the result cannot tell a cancelled dialog from a
  // saved one. The checks below on the form and the files do that.
  EXPECT_EQ(result, mrOk);
  EXPECT_FALSE(form.TextCheckBox->Checked());
  // The typed "gone" has given way to six lines. They do not come from a template file in the test
  // folder, since none exists there.
  EXPECT_EQ(form.HtmlCode->Lines().Count(), 6);
  EXPECT_EQ(Read(Ini()), "[Setting]\r\nConvertText=FALSE\r\n");
  EXPECT_FALSE(std::filesystem::exists(TemplatePath()));
}

}  // namespace
}  // namespace quendrix

#endif
