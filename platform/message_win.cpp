#include <windows.h>

#include "platform.h"

namespace quendrix::platform::detail {

void ShowMessageBox(const std::string& ansi_text) {
  MessageBoxA(nullptr, ansi_text.c_str(), "Quendrix", MB_OK | MB_TASKMODAL);
}

}  // namespace quendrix::platform::detail
