#include <cstring>

#include "platform.h"
#include "plugintexts.h"
#include "quendrix.h"
#include "rendermail.h"

namespace quendrix {

// The menu command's callback, handed to the host by BKA_RegisterCommand. No
// failure may cross back into the host.
extern "C" void QUENDRIX_STDCALL RefreshMailCommand(BkWindow, std::intptr_t) {
  try {
    RefreshMail(&RenderMail);
  } catch (...) {
  }
}

void InitMenu(void* menu, int menu_type) {
  if (menu_type != kRefreshMenuType) return;
  const std::uint32_t command =
      BeckyApi.BKA_RegisterCommand(CommandName, kRefreshMenuType, &RefreshMailCommand);
  platform::AppendMenuString(menu, 0, command, RefreshMenuText);
}

namespace {
// Frees a host text on every way out, a failure included.
struct HostText {
  char* text;
  ~HostText() { BeckyApi.BKA_Free(text); }
  std::string Value() const { return text != nullptr ? std::string(text) : std::string(); }
};
}  // namespace

void OpenMail(std::string_view mail_id, const MailRenderer& render) {
  if (BkSettingForm == nullptr || !BkSettingForm->ShowPicCheckBox->Checked()) return;
  const HostText folder{BeckyApi.BKA_GetCurrentFolder()};
  const HostText mailbox{BeckyApi.BKA_GetCurrentMailBox()};
  if (platform::AnsiCompareText(folder.Value(), mailbox.Value()) != 0) {
    render(mail_id, *BkSettingForm);
  }
}

void RefreshMail(const MailRenderer& render) {
  if (BkSettingForm != nullptr) render("0", *BkSettingForm);
}

void SetupPlugIn() {
  if (BkSettingForm != nullptr) BkSettingForm->ShowModal();
}

void WritePlugInInfo(char* record) {
  if (record == nullptr) return;
  std::memcpy(record + kInfoNameOffset, PluginName, sizeof PluginName);
  std::memcpy(record + kInfoVendorOffset, PluginVendor, sizeof PluginVendor);
  std::memcpy(record + kInfoVersionOffset, PluginVersion, sizeof PluginVersion);
  std::memcpy(record + kInfoDescriptionOffset, PluginDescription, sizeof PluginDescription);
}

}  // namespace quendrix
