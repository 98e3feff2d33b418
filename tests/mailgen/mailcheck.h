// The properties a render of a generated mail must have, checked against the
// generator's record of what it put in:
//  - every part the render may not change comes back byte for byte, with
//    the delimiter lines around it; nothing inside signed or encrypted
//    content ever changes;
//  - the parts it may change keep what the change leaves alone: DelUUEncode
//    removes exactly the picture blocks, the snippet leaves the header of
//    the HTML part it goes into as it was;
//  - every top-level header line is kept, in order;
//  - every picture is written byte for byte under its name, and nothing
//    else is written;
//  - the new HTML part lies inside the root multipart;
//  - no message box, the host's blocks used as it wants;
//  - rendering the new source again changes nothing;
//  - rendering the mail again names its pictures as before and writes
//    nothing new.
//
// What the render may change: with ConvertText on and no HTML part outside
// signed or encrypted content, each text/plain part outside it (of a
// multipart mail, or the root of a one-part one); with UUEncode and
// DelUUEncode on, the plain text outside it (not an attachment candidate)
// that holds UU pictures; with NewTabSheet off, the first HTML part outside
// it in walk order (or the first plain text that may become one).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/mailgen/mailgen.h"

namespace quendrix::mailgen {

// What rendering a generated mail gave.
struct TRenderResult {
  std::optional<std::string> Source;         // the new source the host got, if any
  std::map<std::string, std::string> Files;  // the temporary folder afterwards: name, bytes
  std::vector<std::string> Messages;         // message boxes shown
  std::vector<std::string> HostErrors;       // blocks of the host misused
  std::string TempFolder;                    // as the host names it, separator included
  // The new source rendered again, into the same folder.
  bool SecondSource = false;
  bool SecondChangedFolder = false;
  std::vector<std::string> SecondMessages;
  // The mail itself rendered again, into the same folder.
  std::optional<std::string> RepeatSource;
  bool RepeatChangedFolder = false;
  std::vector<std::string> RepeatMessages;
};

struct TViolation {
  std::string Property;  // stable and short: "signed or encrypted content changed"
  std::string Detail;    // where and how
  std::string Cause;     // a guess at what went wrong, for sorting findings: "text/plain header"
};

std::vector<TViolation> CheckRender(const TGeneratedMail& mail, const TRenderResult& result);

// The switches and each violation, one per line.
std::string Describe(const TGeneratedMail& mail, const std::vector<TViolation>& violations);

}  // namespace quendrix::mailgen
