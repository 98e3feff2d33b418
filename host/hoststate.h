// What the stand-in host knows while the plug-in runs: the mail it shows,
// the texts it hands out, and what the plug-in gave back. The exported BKA_
// functions read and write this one object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/beckyapi.h"

namespace quendrix::host {

struct RegisteredCommand {
  std::string text;
  int menu_type = 0;
  BkCommandCallback callback = nullptr;
  std::uint32_t id = 0;
};

struct HostState {
  std::string version = "2.81.05";
  std::string charset;      // what BKA_GetCharSet writes
  std::string temp_folder;  // ends with the path separator
  std::string folder = "C:\\Box\\Inbox\\";
  std::string mailbox = "C:\\Box\\";
  bool trace_calls = false;
  bool debug = false;  // the plug-in's reasons for its failures go to standard error

  std::string mail_id;                    // the mail being shown; "0" also names it
  std::string mail_source;                // its bytes
  bool source_lent = false;               // mail_source's bytes are out as BKA_GetSource's block
  std::optional<std::string> new_source;  // what BKA_SetSource handed over, unless sent on
  bool source_set = false;                // BKA_SetSource came for this mail
  // When set, BKA_SetSource's text goes straight here instead of into
  // new_source, so the host holds no copy of it; false: it was not written.
  std::function<bool(std::string_view)> source_sink;
  bool sink_ok = true;
  // In a worker of a run: before_pictures is called on every
  // BKA_GetTempFolder (the plug-in asks for the folder before each picture
  // it writes), pictures_placed when the plug-in says that it has written
  // them all (QUENDRIX_PicturesPlaced).
  std::function<void()> before_pictures;
  std::function<void()> pictures_placed;
  std::vector<std::string> messages;  // message boxes shown, ANSI bytes
  std::vector<RegisteredCommand> commands;
  std::deque<std::string> kept_texts;  // texts handed out that the plug-in never frees
  std::size_t blocks_out = 0;          // blocks handed out and not yet freed

  // Forgets the previous mail and shows this one.
  void ShowMail(std::string id, std::string source);
};

// The host of this process.
HostState& Host();

// A copy of the text in a block that the plug-in must free with BKA_Free.
char* AllocText(const std::string& text);

}  // namespace quendrix::host
