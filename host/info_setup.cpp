/*
 * Runs the plug-in's information and setup callbacks and prints what came of them. The information
 * callback fills a raw record, read here as four text fields of 80 bytes; the buffer is filled
 * beforehand and has spare bytes at its end, which shows what was written and where. RunInfo and
 * RunVersion print from that record, while RunSetup judges success by the messages received, not
 * by the number the callback returned.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/hoststate.h"
#include "host/hostsystem.h"

namespace quendrix::host {

namespace {

constexpr std::size_t kRecordSize = 320;
constexpr std::size_t kGuardSize = 64;  // past the record: must stay untouched

std::string TextAt(const std::vector<char>& record, std::size_t offset, std::size_t field) {
  const char* start = record.data() + offset;
  // A field filled to its last byte has no NUL; the limit keeps the text from running into the
  // next field.
  return std::string(start, strnlen(start, field));
}

// Runs BKC_OnPlugInInfo on a record of `fill` bytes; marks what it changed.
std::vector<char> FilledRecord(const PlugInSession& plugin, char fill, std::vector<bool>& changed) {
  std::vector<char> record(kRecordSize + kGuardSize, fill);
  plugin.Callbacks().OnPlugInInfo(record.data());
  // A written byte equal to the fill goes unnoticed, so results are ORed over runs with different
  // fills: 0xFF written over 0xFF shows up in the run filled with 0.
  for (std::size_t i = 0; i < record.size(); ++i) changed[i] = changed[i] || record[i] != fill;
  return record;
}

// The changed bytes as ranges: "0-17 80-83".
std::string ChangedRanges(const std::vector<bool>& changed, std::size_t& count) {
  std::string ranges;
  count = 0;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (!changed[i]) continue;
    std::size_t end = i;
    while (end + 1 < changed.size() && changed[end + 1]) ++end;
    if (!ranges.empty()) ranges += ' ';
    // Both ends are included: bytes 0, 1, 2 and 5 give "0-2 5-5" and a count of 4.
    ranges += std::to_string(i) + "-" + std::to_string(end);
    count += end - i + 1;
    i = end;
  }
  return ranges;
}

}  // namespace

namespace {

// What BKC_OnPlugInInfo wrote for the debugging eye: the bytes it changed,
// the commands the plug-in registered and the menu items with their flags.
std::string DebugLines(const std::vector<char>& record, const std::vector<bool>& changed,
                       const PlugInSession& plugin) {
  std::string out = "vendor: " + TextAt(record, 80, 80) + "\n";
  std::size_t count = 0;
  const std::string ranges = ChangedRanges(changed, count);
  // A range that reaches byte 320 or beyond means the callback wrote past its record.
  out += "record bytes written: " + std::to_string(count) + " (" + ranges + ")\n";
  for (const RegisteredCommand& command : Host().commands) {
    out += "command: " + std::to_string(command.id) + " \"" + command.text + "\" menu type " +
           std::to_string(command.menu_type) + "\n";
  }
  for (const platform::MenuItem& item : platform::ListMenuItems(plugin.Menu())) {
    out += "menu item " + std::to_string(item.id) + ": flags " + std::to_string(item.flags) +
           " \"" + platform::MessageTextToUtf8(item.text) + "\"\n";
  }
  return out;
}

}  // namespace

int RunInfo(const PlugInSession& plugin, bool debug) {
  std::vector<bool> changed(kRecordSize + kGuardSize, false);
  FilledRecord(plugin, '\xFF', changed);
  // The zero fill comes last because its record is the one printed: bytes left unwritten then end
  // a text, which 0xFF would not.
  const std::vector<char> record = FilledRecord(plugin, '\0', changed);
  std::string out;
  out += "name: " + TextAt(record, 0, 80) + "\n";
  out += "version: " + TextAt(record, 160, 80) + "\n";
  out += "description: " + TextAt(record, 240, 80) + "\n";
  for (const platform::MenuItem& item : platform::ListMenuItems(plugin.Menu()))
    out += "menu item: " + platform::MessageTextToUtf8(item.text) + "\n";
  if (debug) out += DebugLines(record, changed, plugin);
  WriteStandardOutput(out);
  return kExitOk;
}

int RunVersion(const PlugInSession& plugin, const std::string& module) {
  std::vector<bool> changed(kRecordSize + kGuardSize, false);
  const std::vector<char> record = FilledRecord(plugin, '\0', changed);
  WriteStandardOutput("plug-in: " + TextAt(record, 0, 80) + " " + TextAt(record, 160, 80) + " (" +
                      AbsolutePath(module) + ")\n");
  return kExitOk;
}

int RunSetup(const HostOptions& options, const PlugInSession& plugin, const std::string& module) {
  // Started first, since the setup call may not return until its box is answered; stopped right
  // after it, so that no thread is left running.
  if (options.close_messages) PressOkWhenShown("Quendrix 3.0.0c");
  const int result = plugin.Callbacks().OnPlugInSetup(nullptr);
  StopPressingOk();
  WriteStandardOutput("setup returned " + std::to_string(result) + "\n");
  // Any message counts as a failure, even when both files below turn out to be writable.
  if (Host().messages.empty()) return kExitOk;
  // The plug-in's message names neither file nor cause: the host does.
  const std::string absolute = AbsolutePath(module);
  for (const std::string& file : {SettingsPathOf(absolute), TemplatePathOf(absolute)}) {
    const std::string reason = WhyNotWritable(file);
    if (!reason.empty())
      Complain("the settings were not saved: cannot write " + file + ": " + reason);
  }
  return kExitFailed;
}

}  // namespace quendrix::host
