/*
 * Holds the plug-in's global state and carries it from load to exit. Attaching binds the host API
 * and fixes the INI path, starting builds the settings dialog from that path, and exit destroys
 * it. Attach must come first, because StartPlugIn uses both the bound table and IniPath.
 */
#include <cstring>
#include <exception>

#include "platform/platform.h"
#include "plugin/plugintexts.h"
#include "plugin/quendrix.h"

namespace quendrix {

char IniPath[kIniPathSize] = {};
TBkSettingForm* BkSettingForm = nullptr;
BkWindow HostWindows[4] = {};

namespace {
// Owns the dialog that BkSettingForm points at.
std::unique_ptr<TBkSettingForm>& OwnedSettingForm() {
  static std::unique_ptr<TBkSettingForm> form;
  return form;
}
}  // namespace

std::string MakeIniPath(std::string_view module_path) {
  // Without a dot rfind gives npos, and substr(0, npos) keeps the whole path.
  const std::size_t dot = module_path.rfind('.');
  std::string path(module_path.substr(0, dot));
  path += ".ini";
  // A path of 259 characters still fits with its NUL; one of 260 does not.
  if (path.size() >= kIniPathSize) return {};
  return path;
}

bool AttachPlugIn() {
  if (!BeckyApi.Bind()) return false;
  const std::string module = platform::OwnModulePath();
  const std::string path = module.empty() ? std::string() : MakeIniPath(module);
  // Without its INI path the settings would be read from and written to
  // some other file; better not to run at all.
  if (path.empty()) return false;
  // The copy below brings no NUL; the zeroed array supplies it.
  std::memset(IniPath, 0, sizeof IniPath);
  std::memcpy(IniPath, path.data(), path.size());
  return true;
}

void StartPlugIn() {
  if (BeckyApi.BKA_GetWindowHandles != nullptr) {
    BeckyApi.BKA_GetWindowHandles(&HostWindows[0], &HostWindows[1], &HostWindows[2],
                                  &HostWindows[3]);
  }
  auto& owned = OwnedSettingForm();
  try {
    owned = std::make_unique<TBkSettingForm>(nullptr, std::string(IniPath));
    BkSettingForm = owned.get();
    BkSettingForm->SetCaption(std::string("Quendrix ") + PluginVersion);
  } catch (...) {
    platform::DiagnoseCurrentFailure("creating the settings form");
    // If the constructor threw, owned is unchanged, so null on a first start; if only SetCaption
    // threw, the finished form stays in use.
    BkSettingForm = owned.get();
    platform::ShowMessage(SettingFormErrorText);
  }
}

void ExitPlugIn() {
  // Cleared before the reset, so that the global never points at a destroyed form.
  BkSettingForm = nullptr;
  OwnedSettingForm().reset();
}

}  // namespace quendrix
