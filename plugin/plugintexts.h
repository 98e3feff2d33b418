// The plug-in's own texts. The Chinese ones are code page 936 (GBK) bytes,
// shown through the ANSI calls as they are.
#pragma once

#include "plugin/version.h"

namespace quendrix {

inline constexpr char PluginVersion[] = QUENDRIX_VERSION_TEXT;
// "刷新邮件": refresh mail, the menu item's text.
inline constexpr char RefreshMenuText[] = "\xCB\xA2\xD0\xC2\xD3\xCA\xBC\xFE";
// SaveFailedText, shown by the UU picture scan, is the render's own
// (rendertexts.h).

inline constexpr char PluginName[] = "quendrix (in c++)";
inline constexpr char PluginVendor[] = "N/A";
inline constexpr char PluginDescription[] = QUENDRIX_DESCRIPTION_TEXT;
inline constexpr char CommandName[] = "For Quendrix";
inline constexpr char SettingFormErrorText[] = "Error in creating setting form !";

// The menu type code for which the plug-in adds its command.
inline constexpr int kRefreshMenuType = 3;

}  // namespace quendrix
