// The render's own message texts, shown through the platform's message box.
// The Chinese one is code page 936 (GBK) bytes, shown through the ANSI calls.
#pragma once

namespace quendrix {

// Any failure of a render: the host's view stays as it was.
inline constexpr char RefreshErrorText[] = "Error in refresh mail!";
// A failure inside the UU scan other than a picture file that cannot be saved.
inline constexpr char UUDecodeErrorText[] = "Error in uudecoding!";
// "保存文件失败!" (saving the file failed): a UU picture could not be written.
inline constexpr char SaveFailedText[] = "\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC!";

}  // namespace quendrix
