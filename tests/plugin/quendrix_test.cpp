// The shell's logic against a fake host table: what each callback asks of
// the host, in which order, and what it leaves alone.
#include "plugin/quendrix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "plugin/plugintexts.h"

namespace quendrix {
namespace {

// --- the fake host: records every call --------------------------------------
std::vector<std::string> calls;
std::string folder_text;
std::string mailbox_text;
// Runs on across tests, so a test can compare ids with each other but not with a fixed number.
std::uint32_t next_command = 100;

char* Copy(const std::string& text) {
  auto* block = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

char* QUENDRIX_STDCALL FakeGetCurrentFolder() {
  calls.push_back("GetCurrentFolder");
  return Copy(folder_text);
}
char* QUENDRIX_STDCALL FakeGetCurrentMailBox() {
  calls.push_back("GetCurrentMailBox");
  return Copy(mailbox_text);
}
void QUENDRIX_STDCALL FakeFree(void* block) {
  // The text is logged before the block is released, so tests can tell which of two texts was
  // freed; the block must be zero-terminated.
  calls.push_back(std::string("Free ") + static_cast<const char*>(block));
  std::free(block);
}
std::uint32_t QUENDRIX_STDCALL FakeRegisterCommand(const char* text, int type, BkCommandCallback) {
  calls.push_back("RegisterCommand " + std::string(text) + " " + std::to_string(type));
  return next_command++;
}
int QUENDRIX_STDCALL FakeGetWindowHandles(BkWindow*, BkWindow*, BkWindow*, BkWindow*) {
  calls.push_back("GetWindowHandles");
  return 1;
}

// Starts the plug-in for each test with a new dialog and an ini path in a folder of its own, on a
// host table with five entries filled. No source or allocation function is among them, so the
// tests pass in a renderer that does not need the host.
class PlugInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    BeckyApi = CBeckyAPI{};
    BeckyApi.BKA_GetCurrentFolder = &FakeGetCurrentFolder;
    BeckyApi.BKA_GetCurrentMailBox = &FakeGetCurrentMailBox;
    BeckyApi.BKA_Free = &FakeFree;
    BeckyApi.BKA_RegisterCommand = &FakeRegisterCommand;
    BeckyApi.BKA_GetWindowHandles = &FakeGetWindowHandles;
    folder_ = std::filesystem::temp_directory_path() /
              ("quendrix_plugin_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
    const std::string ini = (folder_ / "quendrix.ini").string();
    std::memset(IniPath, 0, sizeof IniPath);
    std::memcpy(IniPath, ini.data(), ini.size());
    // Needs the table and IniPath filled in first. The log is cleared afterwards, so a test sees
    // just the calls it causes itself, not the GetWindowHandles of starting.
    StartPlugIn();
    calls.clear();
  }
  void TearDown() override {
    ExitPlugIn();
    std::filesystem::remove_all(folder_);
  }

  // A renderer that only notes what it was asked.
  MailRenderer Recorder() {
    // Copies the id, since the text behind a string_view may not outlive the call, and the
    // settings, so each render's values can be compared later. The lambda holds this, so it must
    // not be used after the fixture is gone.
    return [this](std::string_view id, const RenderSettings& settings) {
      rendered_.emplace_back(id);
      settings_.push_back(settings);
    };
  }

  std::filesystem::path folder_;
  std::vector<std::string> rendered_;
  std::vector<RenderSettings> settings_;
};

// The search for the dot does not stop at a separator: in C:\a.b\x the last dot belongs to the
// folder, so the result is C:\a.ini. Without a dot, .ini is appended, which turns an empty path
// into .ini.
TEST(IniPathRule, LastDotOfTheWholePathStartsTheExtension) {
  const struct {
    const char* module;
    const char* ini;
  } cases[] = {
      {"C:\\P\\x.dll", "C:\\P\\x.ini"},
      {"C:\\P\\x", "C:\\P\\x.ini"},
      {"C:\\a.b\\x", "C:\\a.ini"},
      {"/p/quendrix.so", "/p/quendrix.ini"},
      {"/p/q.plugin.so", "/p/q.plugin.ini"},
      {"", ".ini"},
      {"x.", "x.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeIniPath(c.module), c.ini) << c.module;
}

// The limit is on the result, not on the module path: 259 bytes and a terminator make 260. 254
// letters with .so are 257 bytes, become 258 and pass, while 256 letters with or without .so would
// become 260 and give an empty string.
TEST(IniPathRule, APathThatWouldNotFitTheBufferGivesNone) {
  EXPECT_EQ(MakeIniPath(std::string(255, 'a')), std::string(255, 'a') + ".ini");  // 259 bytes
  EXPECT_EQ(MakeIniPath(std::string(256, 'a')), "");
  EXPECT_EQ(MakeIniPath(std::string(254, 'a') + ".so"), std::string(254, 'a') + ".ini");
  EXPECT_EQ(MakeIniPath(std::string(256, 'a') + ".so"), "");
}

TEST(InfoRecord, WritesFourTextsAndNotOneByteMore) {
  // The filler shows up any byte changed outside the four texts, including padding after a
  // terminator or a write into the 80 bytes past the record's 320.
  std::vector<char> record(400, '\x5A');
  WritePlugInInfo(record.data());
  std::vector<char> expected(400, '\x5A');
  // Each length counts the terminator: 17 characters and a zero make 18. The texts start 80 bytes
  // apart.
  std::memcpy(&expected[0], "quendrix (in c++)", 18);
  std::memcpy(&expected[80], "N/A", 4);
  std::memcpy(&expected[160], "3.0.0c", 7);
  std::memcpy(&expected[240], "This is a plugin for showing the images enclosed with the mail.",
              64);
  EXPECT_EQ(record, expected);
  WritePlugInInfo(nullptr);  // no record: nothing to do, no crash
}

TEST_F(PlugInTest, StartCreatesTheHiddenDialogWithItsCaption) {
  // SetUp has already started the plug-in and cleared the log, so it is restarted here to record
  // what starting asks.
  ExitPlugIn();
  StartPlugIn();
  ASSERT_NE(BkSettingForm, nullptr);
  EXPECT_EQ(BkSettingForm->Caption(), "Quendrix 3.0.0c");
  EXPECT_FALSE(BkSettingForm->Visible());
  EXPECT_EQ(BkSettingForm->IniFileName(), std::string(IniPath));
  EXPECT_EQ(calls, std::vector<std::string>{"GetWindowHandles"});
}

TEST_F(PlugInTest, MenuInitAddsTheCommandForTypeThreeOnly) {
  void* menu = platform::CreateMenuHandle();
  for (int type : {0, 1, 2, 4, 5, 100, -1}) InitMenu(menu, type);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(platform::ListMenuItems(menu).empty());
  InitMenu(menu, 3);
  InitMenu(menu, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"RegisterCommand For Quendrix 3",
                                             "RegisterCommand For Quendrix 3"}));
  const auto items = platform::ListMenuItems(menu);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, RefreshMenuText);
  EXPECT_EQ(items[0].flags, 0u);
  // The fake hands out rising numbers, so neighbouring ids fit items that carry the ids their own
  // registrations returned.
  EXPECT_EQ(items[1].id, items[0].id + 1);
  platform::DestroyMenuHandle(menu);
}

TEST_F(PlugInTest, GateRendersWhenFolderAndMailboxDiffer) {
  folder_text = "C:\\Box\\Inbox\\";
  mailbox_text = "C:\\Box\\";
  // The log holds host calls and not the render, so it fixes the order of the fetches and frees
  // but not where among them the render ran.
  OpenMail("mail-7", Recorder());
  EXPECT_EQ(rendered_, std::vector<std::string>{"mail-7"});
  EXPECT_EQ(calls, (std::vector<std::string>{"GetCurrentFolder", "GetCurrentMailBox",
                                             "Free C:\\Box\\Inbox\\", "Free C:\\Box\\"}));
}

TEST_F(PlugInTest, GateSkipsWhenFolderEqualsMailboxIgnoringCase) {
  folder_text = "C:\\Box\\";
  mailbox_text = "c:\\box\\";
  OpenMail("mail-7", Recorder());
  EXPECT_TRUE(rendered_.empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"GetCurrentFolder", "GetCurrentMailBox",
                                             "Free C:\\Box\\", "Free c:\\box\\"}));
}

TEST_F(PlugInTest, GateWithEnableOffAsksNothingOfTheHost) {
  BkSettingForm->ShowPicCheckBox->SetChecked(false);
  OpenMail("mail-7", Recorder());
  EXPECT_TRUE(rendered_.empty());
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlugInTest, GateFreesBothTextsWhenRenderingFails) {
  // The texts must differ, or the gate would skip the renderer that throws. The exception reaches
  // the caller, and both frees are still logged.
  folder_text = "a";
  mailbox_text = "b";
  EXPECT_THROW(
      OpenMail("x", [](std::string_view, const RenderSettings&) { throw std::bad_alloc(); }),
      std::bad_alloc);
  EXPECT_EQ(calls, (std::vector<std::string>{"GetCurrentFolder", "GetCurrentMailBox", "Free a",
                                             "Free b"}));
}

TEST_F(PlugInTest, WithoutADialogNothingRendersAndSetupShowsNothing) {
  ExitPlugIn();
  OpenMail("x", Recorder());
  RefreshMail(Recorder());
  SetupPlugIn();
  EXPECT_TRUE(rendered_.empty());
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlugInTest, TheMenuCommandRendersTheMailZero) {
  // This path skips the folder comparison, so no host text is fetched, and it passes the fixed id
  // 0.
  RefreshMail(Recorder());
  EXPECT_EQ(rendered_, std::vector<std::string>{"0"});
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlugInTest, TheMenuCommandWithEnableOffRendersNothing) {
  BkSettingForm->ShowPicCheckBox->SetChecked(false);
  RefreshMail(Recorder());
  EXPECT_TRUE(rendered_.empty());
  EXPECT_TRUE(calls.empty());
}

// Each render gets the controls as they stand when it starts: a change made
// in the dialog reaches the next render, not one that has begun.
TEST_F(PlugInTest, EachRenderGetsTheDialogsSettingsAsTheyStandThen) {
  folder_text = "a";
  mailbox_text = "b";
  RefreshMail(Recorder());
  BkSettingForm->UUCheckBox->SetChecked(false);
  BkSettingForm->DelUUCheckBox->SetChecked(false);
  BkSettingForm->NewSheetCheckBox->SetChecked(false);
  BkSettingForm->TextCheckBox->SetChecked(false);
  // The line is given without a break and comes back in Template with a carriage return and line
  // feed after it.
  BkSettingForm->HtmlCode->SetLinesText("<img src=\"%f\">");
  OpenMail("mail-7", Recorder());
  ASSERT_EQ(settings_.size(), 2u);
  const RenderSettings& fresh = settings_[0];
  EXPECT_TRUE(fresh.UUEncode && fresh.DelUUEncode && fresh.NewTabSheet && fresh.ConvertText);
  EXPECT_EQ(fresh.Template, DefaultTemplateText());
  const RenderSettings& changed = settings_[1];
  EXPECT_FALSE(changed.UUEncode || changed.DelUUEncode || changed.NewTabSheet ||
               changed.ConvertText);
  EXPECT_EQ(changed.Template, "<img src=\"%f\">\r\n");
}

// Each switch reaches the one value it stands for.
TEST_F(PlugInTest, EachSwitchGivesItsOwnSetting) {
  const struct {
    TCheckBox* box;
    bool RenderSettings::*value;
  } switches[] = {
      {BkSettingForm->UUCheckBox, &RenderSettings::UUEncode},
      {BkSettingForm->DelUUCheckBox, &RenderSettings::DelUUEncode},
      {BkSettingForm->NewSheetCheckBox, &RenderSettings::NewTabSheet},
      {BkSettingForm->TextCheckBox, &RenderSettings::ConvertText},
  };
  for (const auto& off : switches) {
    // Exactly one box is off in each round, so two settings wired to each other's boxes would be
    // caught. Identity is tested by address, which works because both loops take references into
    // the same array.
    for (const auto& each : switches) each.box->SetChecked(&each != &off);
    const RenderSettings settings = ReadRenderSettings(*BkSettingForm);
    for (const auto& each : switches)
      EXPECT_EQ(settings.*each.value, &each != &off) << off.box->Name();
  }
}

}  // namespace
}  // namespace quendrix
