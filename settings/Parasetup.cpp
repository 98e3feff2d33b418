/*
 * Builds the base settings dialog and routes its OK, Cancel and close actions. Both constructors
 * end in the same design step, which creates the two buttons and attaches their handlers. These
 * call the virtual SaveSettings and LoadSettings when clicked, so a derived form's versions run.
 * Cancel undoes edits by loading the stored values again, as no copy is kept here.
 */
#include "settings/Parasetup.h"

#include <utility>

#include "settings/settingtexts.h"

namespace quendrix {

namespace {

const TFont ButtonFont{"Sans Serif", -15, DEFAULT_CHARSET, clWindowText};

// '/' counts too: Windows accepts it, and POSIX has no other separator.
std::string FolderOf(const std::string& path) {
  const std::size_t last = path.find_last_of("\\:/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

}  // namespace

TSettingForm::TSettingForm(TControl* owner) : TForm("SettingForm"), owner_(owner) {
  BuildDesign();
}

// The folder is cut from the member because the parameter has been moved from, so ini_file_name_
// must stay declared before ini_folder_.
TSettingForm::TSettingForm(void* parent_window, std::string ini_file_name)
    : TForm("SettingForm"),
      ini_file_name_(std::move(ini_file_name)),
      ini_folder_(FolderOf(ini_file_name_)) {
  ParentWindow = parent_window;
  BuildDesign();
  // A form made by the other constructor has no such handler: hiding it leaves ModalResult as it
  // was.
  OnHide = [this] { ModalResult = mrOk; };
}

// The design "SettingForm".
void TSettingForm::BuildDesign() {
  SetCaption(SettingFormCaption);
  SetBounds(192, 107, 278, 389);
  Position = poScreenCenter;
  Color = clBtnFace;
  Font = TFont{"MS Sans Serif", -11, DEFAULT_CHARSET, clWindowText};

  OKButton = Add<TButton>("OKButton");
  OKButton->SetBounds(99, 326, 75, 25);
  OKButton->SetCaption("OK");
  OKButton->TabOrder = 0;
  OKButton->ParentFont = false;
  OKButton->Font = ButtonFont;
  OKButton->OnClick = [this] { OKButtonClick(); };

  CancelButton = Add<TButton>("CancelButton");
  CancelButton->SetBounds(188, 325, 75, 25);
  CancelButton->SetCaption("Cancel");
  CancelButton->TabOrder = 1;
  CancelButton->ParentFont = false;
  CancelButton->Font = ButtonFont;
  CancelButton->OnClick = [this] { CancelButtonClick(); };
}

void TSettingForm::OKButtonClick() {
  Hide();
  SaveSettings();
}

void TSettingForm::CancelButtonClick() {
  Hide();
  LoadSettings();
}

void TSettingForm::CloseRequested() {
  CancelButtonClick();
}

}  // namespace quendrix
