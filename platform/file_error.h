// Inside the platform layer: tells the program that loaded it (through the
// handler named by kFileErrorHandlerName) which file could not be written.
#pragma once

#include <string>

namespace quendrix::platform::detail {

void ReportFileError(const std::string& path, const std::string& reason);

}  // namespace quendrix::platform::detail
