// Module Bksetting: TBkSettingForm, the plug-in's settings dialog. Its
// controls are the live settings that the rest of the plug-in reads; it loads
// them from the INI file and the template file when created and on Cancel,
// and stores them on OK.
#pragma once

#include <string>

#include "settings/Parasetup.h"

namespace quendrix {

// The template used whenever no template file is found, as the memo holds
// it: each of its lines ended by CR LF.
std::string DefaultTemplateText();

class TBkSettingForm : public TSettingForm {
 public:
  // The base construction, this design, then LoadSettings.
  explicit TBkSettingForm(TControl* owner);
  TBkSettingForm(void* parent_window, std::string ini_file_name);

  TCheckBox* ShowPicCheckBox = nullptr;  // Enable
  TGroupBox* SettingGroupBox = nullptr;
  TLabel* MacroLabel1 = nullptr;
  TLabel* MacroLabel2 = nullptr;
  TLabel* HTMLLabel = nullptr;
  TMemo* HtmlCode = nullptr;              // html: the picture template
  TCheckBox* UUCheckBox = nullptr;        // UUEncode
  TCheckBox* NewSheetCheckBox = nullptr;  // NewTabSheet
  TCheckBox* TextCheckBox = nullptr;      // ConvertText
  TCheckBox* DelUUCheckBox = nullptr;     // DelUUEncode
  TCheckBox* ShowTIFFCheckBox = nullptr;  // ShowTIFF: loaded and saved, never enabled

  // Enables the group's controls as ShowPicCheckBox is checked; DelUUCheckBox
  // also needs UUCheckBox checked.
  void ShowPicCheckBoxClick();
  // Enables DelUUCheckBox as UUCheckBox is checked.
  void UUCheckBoxClick();

  // Fills the controls from section "Setting" of the INI file and from the
  // template file that its "html" key names (the default template when that
  // file does not exist). A failure shows FileErrorText; what was set stays.
  void LoadSettings() override;
  // Writes the six switches as "TRUE"/"FALSE", the memo's lines to
  // IniFolder + "Quendrix.htm", then "html" with that path. A failure shows
  // FileErrorText and stops: "html" changes only after the template is saved.
  void SaveSettings() override;

 private:
  void BuildDesign();
  void AddGroupControls();
  void LoadTemplate();
};

}  // namespace quendrix
