/*
 * Decides what a host event leads to: opening a mail or choosing the menu command ends in a call
 * of the renderer, which is given the dialog's settings read at that moment. Both paths pass the
 * same gate, an existing dialog with ShowPicCheckBox on. The menu and open-mail paths call through
 * BeckyApi, so it must be bound before they run.
 */
#include <cstring>

#include "platform/platform.h"
#include "plugin/plugintexts.h"
#include "plugin/quendrix.h"
#include "render/rendermail.h"

namespace quendrix {

// The menu command's callback, handed to the host by BKA_RegisterCommand. No
// failure may cross back into the host.
extern "C" void QUENDRIX_STDCALL RefreshMailCommand(BkWindow, std::intptr_t) {
  try {
    RefreshMail(&RenderMail);
  } catch (...) {
    platform::DiagnoseCurrentFailure("RefreshMailCommand");
  }
}

void InitMenu(void* menu, int menu_type) {
  if (menu_type != kRefreshMenuType) return;
  // The menu item must carry the number the host returns here, as that number ties it to
  // RefreshMailCommand.
  const std::uint32_t command =
      BeckyApi.BKA_RegisterCommand(CommandName, kRefreshMenuType, &RefreshMailCommand);
  platform::AppendMenuString(menu, 0, command, RefreshMenuText);
}

namespace {
// The current folder and mailbox texts, freed on every way out (a failure
// included) in the order the host handed them out: folder, then mailbox.
struct FolderAndMailbox {
  // Members are initialized in the order they are declared, so moving these two lines would change
  // the order of the host calls.
  char* folder = BeckyApi.BKA_GetCurrentFolder();
  char* mailbox = BeckyApi.BKA_GetCurrentMailBox();
  FolderAndMailbox() = default;
  // A copy would hold the same two pointers and free them a second time.
  FolderAndMailbox(const FolderAndMailbox&) = delete;
  FolderAndMailbox& operator=(const FolderAndMailbox&) = delete;
  ~FolderAndMailbox() {
    BeckyApi.BKA_Free(folder);
    BeckyApi.BKA_Free(mailbox);
  }
  bool Equal() const {
    // A null text counts as empty, so two nulls are equal and OpenMail renders nothing.
    return platform::AnsiCompareText(folder != nullptr ? folder : "",
                                     mailbox != nullptr ? mailbox : "") == 0;
  }
};

bool Enabled() {
  // The null test has to come first, since the form is absent before start and after exit.
  return BkSettingForm != nullptr && BkSettingForm->ShowPicCheckBox->Checked();
}
}  // namespace

RenderSettings ReadRenderSettings(const TBkSettingForm& form) {
  RenderSettings settings;
  settings.UUEncode = form.UUCheckBox->Checked();
  settings.DelUUEncode = form.DelUUCheckBox->Checked();
  settings.NewTabSheet = form.NewSheetCheckBox->Checked();
  settings.ConvertText = form.TextCheckBox->Checked();
  settings.Template = form.HtmlCode->LinesText();
  return settings;
}

void OpenMail(std::string_view mail_id, const MailRenderer& render) {
  if (!Enabled()) return;
  const FolderAndMailbox current;
  if (!current.Equal()) render(mail_id, ReadRenderSettings(*BkSettingForm));
}

void RefreshMail(const MailRenderer& render) {
  if (Enabled()) render("0", ReadRenderSettings(*BkSettingForm));
}

void SetupPlugIn() {
  if (BkSettingForm != nullptr) BkSettingForm->ShowModal();
}

void WritePlugInInfo(char* record) {
  if (record == nullptr) return;
  // sizeof includes the NUL: "N/A" takes 4 bytes, offsets 80 to 83.
  std::memcpy(record + kInfoNameOffset, PluginName, sizeof PluginName);
  std::memcpy(record + kInfoVendorOffset, PluginVendor, sizeof PluginVendor);
  std::memcpy(record + kInfoVersionOffset, PluginVersion, sizeof PluginVersion);
  std::memcpy(record + kInfoDescriptionOffset, PluginDescription, sizeof PluginDescription);
}

}  // namespace quendrix
