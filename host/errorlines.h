// The lines the host writes on standard error: messages of the plug-in,
// traced calls, complaints. A worker hands them to the host that started
// it instead, which prints them with the mail they belong to, in order.
#pragma once

#include <functional>
#include <string_view>

namespace quendrix::host {

// Writes the line and a '\n' (clearing a progress line first).
void WriteErrorLine(std::string_view line);
// Lines that a worker wrote, each with its '\n', on standard error.
void WriteErrorLines(std::string_view lines);
// From now on every line goes to sink instead; an empty sink restores
// standard error.
void SendErrorLinesTo(std::function<void(std::string_view)> sink);

}  // namespace quendrix::host
