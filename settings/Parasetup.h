// Module Parasetup: TSettingForm, a generic parameter dialog with OK and
// Cancel, the INI file it works on, and the two virtual routines that a
// derived dialog fills in to move its controls to and from that file.
#pragma once

#include <string>

#include "settings/controls.h"

namespace quendrix {

class TSettingForm : public TForm {
 public:
  // The form from its design, with no INI file.
  explicit TSettingForm(TControl* owner);
  // The form from its design working on ini_file_name; hiding the form
  // always sets ModalResult to mrOk, so both buttons end a modal showing
  // with OK.
  TSettingForm(void* parent_window, std::string ini_file_name);

  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;

  // Hides the form, then saves the controls.
  void OKButtonClick();
  // Hides the form, then loads the stored values back into the controls.
  void CancelButtonClick();

  const std::string& IniFileName() const { return ini_file_name_; }
  // IniFileName up to and including its last '\', ':' or '/' (empty without one).
  // "C:\P\x.ini" gives "C:\P\"; "C:x.ini" gives "C:".
  const std::string& IniFolder() const { return ini_folder_; }

  virtual void LoadSettings() {}
  virtual void SaveSettings() {}

  // The window's close command cannot lose or half-keep changes: it acts as Cancel.
  void CloseRequested() override;

  TControl* Owner() const { return owner_; }

 private:
  void BuildDesign();

  TControl* owner_ = nullptr;
  std::string ini_file_name_;
  std::string ini_folder_;
};

}  // namespace quendrix
