#include "settings/Bksetting.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "platform/platform.h"
#include "settings/settingtexts.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

constexpr std::size_t SwitchBufferSize = 10;
constexpr std::size_t PathBufferSize = 255;

const TFont GroupFont{"Sans Serif", -15, DEFAULT_CHARSET, clWindowText};

// A storage step that failed; LoadSettings and SaveSettings report it.
class TSettingsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <typename T>
T* Placed(T* control, int left, int top, int width, int height, const char* caption,
          int tab_order) {
  control->SetBounds(left, top, width, height);
  control->SetCaption(caption);
  control->TabOrder = tab_order;
  return control;
}

}  // namespace

std::string DefaultTemplateText() {
  std::string text;
  for (const char* line : DefaultTemplate) text.append(line).append("\r\n");
  return text;
}

TBkSettingForm::TBkSettingForm(TControl* owner) : TSettingForm(owner) {
  BuildDesign();
  LoadSettings();
}

TBkSettingForm::TBkSettingForm(void* parent_window, std::string ini_file_name)
    : TSettingForm(parent_window, std::move(ini_file_name)) {
  BuildDesign();
  LoadSettings();
}

// The design "BkSettingForm": SettingForm with these changes and additions.
// States are set before the handlers are attached, as a design loads.
void TBkSettingForm::BuildDesign() {
  SetName("BkSettingForm");
  SetBounds(609, 188, 312, 478);
  BorderIcons = false;
  SetCaption("");
  OKButton->Left = 125;
  OKButton->Top = 411;
  CancelButton->Left = 214;
  CancelButton->Top = 410;

  ShowPicCheckBox = Placed(Add<TCheckBox>("ShowPicCheckBox"), 8, 7, 137, 17, "Enable plugin", 2);
  ShowPicCheckBox->ParentFont = false;
  ShowPicCheckBox->Font = GroupFont;
  ShowPicCheckBox->SetChecked(true);

  SettingGroupBox = Placed(Add<TGroupBox>("SettingGroupBox"), 4, 32, 284, 367, "Settings", 3);
  SettingGroupBox->ParentFont = false;
  SettingGroupBox->Font = GroupFont;
  AddGroupControls();

  ShowPicCheckBox->OnClick = [this] { ShowPicCheckBoxClick(); };
  UUCheckBox->OnClick = [this] { UUCheckBoxClick(); };
}

void TBkSettingForm::AddGroupControls() {
  TGroupBox* group = SettingGroupBox;
  MacroLabel1 = Placed(Add<TLabel>("MacroLabel1", group), 16, 199, 108, 15, "%f -> File path", -1);
  MacroLabel2 = Placed(Add<TLabel>("MacroLabel2", group), 152, 199, 108, 15, "%n -> File name", -1);
  HTMLLabel = Placed(Add<TLabel>("HTMLLabel", group), 16, 28, 153, 15, "HTML to show images", -1);
  HtmlCode = Placed(Add<TMemo>("HtmlCode", group), 16, 51, 249, 139, "", 0);
  HtmlCode->ScrollBars = ssBoth;
  UUCheckBox =
      Placed(Add<TCheckBox>("UUCheckBox", group), 16, 308, 257, 17, "Show UUEncoded images", 1);
  NewSheetCheckBox = Placed(Add<TCheckBox>("NewSheetCheckBox", group), 16, 226, 256, 17,
                            "Show images in new tabsheet", 2);
  TextCheckBox = Placed(Add<TCheckBox>("TextCheckBox", group), 16, 255, 254, 17,
                        "Convert solo plain text to HTML", 3);
  DelUUCheckBox = Placed(Add<TCheckBox>("DelUUCheckBox", group), 35, 338, 213, 17,
                         "Delete UUEncode after shown", 4);
  ShowTIFFCheckBox = Placed(Add<TCheckBox>("ShowTIFFCheckBox", group), 16, 281, 254, 17,
                            "Show TIFF images (in test)", 5);
  ShowTIFFCheckBox->SetEnabled(false);
}

void TBkSettingForm::ShowPicCheckBoxClick() {
  const bool enabled = ShowPicCheckBox->Checked();
  for (TControl* control :
       std::array<TControl*, 8>{SettingGroupBox, HtmlCode, MacroLabel1, MacroLabel2, UUCheckBox,
                                HTMLLabel, NewSheetCheckBox, TextCheckBox}) {
    control->SetEnabled(enabled);
  }
  DelUUCheckBox->SetEnabled(enabled && UUCheckBox->Checked());
}

void TBkSettingForm::UUCheckBoxClick() {
  DelUUCheckBox->SetEnabled(UUCheckBox->Checked());
}

namespace {

// The switches in the order they are read and written.
std::array<std::pair<const char*, TCheckBox*>, 6> Switches(const TBkSettingForm& form) {
  return {{{"Enable", form.ShowPicCheckBox},
           {"UUEncode", form.UUCheckBox},
           {"DelUUEncode", form.DelUUCheckBox},
           {"NewTabSheet", form.NewSheetCheckBox},
           {"ConvertText", form.TextCheckBox},
           {"ShowTIFF", form.ShowTIFFCheckBox}}};
}

// Without an INI file name every key reads as its default and nothing is
// written: an empty name would let the system pick a file of its own.
std::string ReadKey(const std::string& ini, const char* key, const char* fallback,
                    std::size_t buffer_size) {
  if (ini.empty()) return fallback;
  return platform::ProfileReadString(ini, SettingSection, key, fallback, buffer_size);
}

void WriteKey(const std::string& ini, const char* key, const std::string& value) {
  if (ini.empty() || !platform::ProfileWriteString(ini, SettingSection, key, value)) {
    throw TSettingsFileError("the INI file cannot be written");
  }
}

}  // namespace

void TBkSettingForm::LoadSettings() {
  Hide();
  try {
    for (const auto& [key, box] : Switches(*this)) {
      box->SetChecked(SameText(ReadKey(IniFileName(), key, "TRUE", SwitchBufferSize), "TRUE"));
    }
    // The handlers ran only for boxes whose state changed: UUEncode stored
    // off on a fresh form leaves UUCheckBox as designed, and DelUUCheckBox
    // enabled beside it. Applying the rules once more fixes every case.
    ShowPicCheckBoxClick();
    LoadTemplate();
  } catch (...) {
    platform::DiagnoseCurrentFailure("loading the settings");
    platform::ShowMessage(FileErrorText);
  }
}

// Reading comes first; the existence test only tells a missing file from an
// unreadable one.
void TBkSettingForm::LoadTemplate() {
  const std::string path = ReadKey(IniFileName(), "html", "", PathBufferSize);
  std::string bytes;
  if (!path.empty() && platform::ReadWholeFile(path, bytes)) {
    HtmlCode->SetLinesText(bytes);
    return;
  }
  if (!path.empty() && platform::FileExists(path)) {
    throw TSettingsFileError("the template file cannot be read");
  }
  HtmlCode->SetLinesText(DefaultTemplateText());
}

void TBkSettingForm::SaveSettings() {
  try {
    for (const auto& [key, box] : Switches(*this)) {
      WriteKey(IniFileName(), key, box->Checked() ? "TRUE" : "FALSE");
    }
    const std::string path = IniFolder() + TemplateFileName;
    if (!platform::WriteWholeFile(path, HtmlCode->LinesText())) {
      throw TSettingsFileError("the template file cannot be written");
    }
    WriteKey(IniFileName(), "html", path);
  } catch (...) {
    platform::DiagnoseCurrentFailure("saving the settings");
    platform::ShowMessage(FileErrorText);
  }
}

}  // namespace quendrix
