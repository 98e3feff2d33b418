// The plug-in's outer shell: its module-level state and what each exported
// callback does. The exported functions themselves (callbacks.cpp,
// dllmain.cpp) only catch every failure and call these, so tests drive the
// same code through a fake host table in BeckyApi.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "hostapi/beckyapi.h"
#include "render/rendersettings.h"
#include "settings/Bksetting.h"

namespace quendrix {

inline constexpr std::size_t kIniPathSize = 260;
// The INI file's full path, NUL-terminated; empty until process attach.
extern char IniPath[kIniPathSize];
// The settings dialog from BKC_OnStart to BKC_OnExit; null outside that time
// and when it could not be created.
extern TBkSettingForm* BkSettingForm;
// The host's four windows, filled at start and not read again.
extern BkWindow HostWindows[4];

// The INI path for a module path: its last '.' (wherever it stands) and what
// follows become ".ini"; without a '.', ".ini" is appended. Empty when the
// result does not fit kIniPathSize with its NUL, so no other file is used.
//   "C:\P\x.dll" -> "C:\P\x.ini";  "C:\a.b\x" -> "C:\a.ini";  "/p/x" -> "/p/x.ini"
std::string MakeIniPath(std::string_view module_path);

// Process attach: binds the host API (false refuses the load), then fills
// IniPath from this module's own path. A module path whose INI path would
// not fit IniPath refuses the load too, rather than use another file.
bool AttachPlugIn();

// BKC_OnStart: the window handles, then the hidden dialog loading the
// settings, captioned "Quendrix 3.0.0c". A failure shows
// SettingFormErrorText and the plug-in runs on without (or with the
// half-made) dialog.
void StartPlugIn();
// BKC_OnExit: destroys the dialog without saving.
void ExitPlugIn();
// BKC_OnMenuInit: for type code 3 only, registers the refresh command and
// appends it to the menu as RefreshMenuText; each such call adds one more.
void InitMenu(void* menu, int menu_type);

// What the dialog's controls say a render should do, as they stand now.
RenderSettings ReadRenderSettings(const TBkSettingForm& form);
// Renders one mail as the settings say; RenderMail in the module.
using MailRenderer = std::function<void(std::string_view mail_id, const RenderSettings&)>;
// The open-mail gate: nothing (and no host call) without a dialog or with
// Enable off; otherwise the mail is rendered, with the dialog's settings as
// they stand when it starts, unless the current folder and mailbox are
// equal ignoring case. Both host texts are freed on every path.
void OpenMail(std::string_view mail_id, const MailRenderer& render);
// The menu command: renders the host's current mail, "0", with the
// dialog's settings; nothing without a dialog or with Enable off.
void RefreshMail(const MailRenderer& render);
// BKC_OnPlugInSetup: shows the dialog modally when there is one.
void SetupPlugIn();
// BKC_OnPlugInInfo: writes the four texts at offsets 0, 80, 160 and 240 of
// the host's record, each with its NUL, and no other byte.
void WritePlugInInfo(char* record);

// Offsets of the information record's texts.
inline constexpr std::size_t kInfoNameOffset = 0;
inline constexpr std::size_t kInfoVendorOffset = 80;
inline constexpr std::size_t kInfoVersionOffset = 160;
inline constexpr std::size_t kInfoDescriptionOffset = 240;

}  // namespace quendrix
