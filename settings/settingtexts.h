// The settings' own texts. The Chinese ones are code page 936 (GBK) bytes,
// shown through the ANSI calls as they are.
#pragma once

namespace quendrix {

// "参数设置": parameter settings, the caption of the generic settings form.
inline constexpr char SettingFormCaption[] = "\xB2\xCE\xCA\xFD\xC9\xE8\xD6\xC3";
// "文件读写出错!": file read or write error.
inline constexpr char FileErrorText[] = "\xCE\xC4\xBC\xFE\xB6\xC1\xD0\xB4\xB3\xF6\xB4\xED!";

inline constexpr char SettingSection[] = "Setting";
inline constexpr char TemplateFileName[] = "Quendrix.htm";

// The template used whenever no template file is found; the quotes are text.
inline constexpr const char* DefaultTemplate[] = {
    "\"%n\"", "<BR>", "<P align=left>", "<IMG src=\"%f\" align=baseline border=0>", "</P>", "<BR>"};

}  // namespace quendrix
