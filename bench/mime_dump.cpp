// Dumps everything the MIME model makes of a mail, so that two builds can be
// compared byte for byte (diff their dumps):
//   mime_dump FILE...
// For each file: the header fields and the part tree after DecodeMessage
// (every field and list of every part), DecodePart of every part, the text
// after EncodeMessage, and the text after every part was decoded, encoded
// and the message encoded again. Date lines and generated boundaries are
// masked, since they depend on the clock.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mime/mimemess.h"
#include "platform/platform.h"
#include "util/calendar.h"

namespace quendrix {
namespace {

void Print(std::string_view name, std::string_view value) {
  std::printf("%.*s=[%.*s]\n", static_cast<int>(name.size()), name.data(),
              static_cast<int>(value.size()), value.data());
}

template <typename List>
void PrintList(std::string_view name, const List& list) {
  std::printf("%.*s: %d lines\n", static_cast<int>(name.size()), name.data(), list.Count());
  for (std::string_view line : list) Print("  ", line);
}

void DumpPart(const TMimePart& p, const std::string& path) {
  std::printf("--- part %s level %d\n", path.c_str(), p.SubLevel);
  Print("Primary", p.Primary());
  std::printf("codes %d %d %d %d attach %d\n", p.PrimaryCode, p.EncodingCode, p.CharsetCode,
              p.TargetCharset, p.AttachInside());
  Print("Secondary", p.Secondary);
  Print("Encoding", p.Encoding());
  Print("Charset", p.Charset());
  Print("Description", p.Description);
  Print("Disposition", p.Disposition);
  Print("ContentID", p.ContentID);
  Print("Boundary", p.Boundary);
  Print("FileName", p.FileName);
  PrintList("Headers", p.Headers);
  PrintList("PrePart", p.PrePart);
  PrintList("PartBody", p.PartBody);
  PrintList("PostPart", p.PostPart);
  PrintList("Lines", p.Lines);
}

// Pre-order over the tree with an explicit stack.
template <typename Visit>
void EachPart(TMimePart& root, Visit visit) {
  std::vector<std::pair<TMimePart*, std::string>> pending{{&root, "0"}};
  while (!pending.empty()) {
    auto [part, path] = pending.back();
    pending.pop_back();
    visit(*part, path);
    for (int i = part->GetSubPartCount() - 1; i >= 0; --i)
      pending.emplace_back(part->GetSubPart(i), path + "." + std::to_string(i));
  }
}

// The text with Date header values and generated boundaries masked.
void PrintMasked(const TLineList& lines) {
  for (std::string_view line : lines) {
    std::string text(line);
    if (text.rfind("Date: ", 0) == 0) text = "Date: <masked>";
    const std::size_t b = text.find("_Veltran_boundary");
    if (b != std::string::npos && b >= 17) text.replace(b - 17, 17, "<masked-boundary>");
    Print("", text);
  }
}

void Dump(const std::string& file) {
  std::string source;
  if (!platform::ReadWholeFile(file, source)) return;
  std::printf("=== %s\n", file.c_str());
  TMimeMess mess;
  mess.Lines.SetText(source);
  try {
    mess.DecodeMessage();
  } catch (const EConvertError&) {
    std::printf("EConvertError\n");
    return;
  }
  Print("From", mess.Header.From());
  Print("Subject", mess.Header.Subject());
  Print("Organization", mess.Header.Organization());
  Print("XMailer", mess.Header.XMailer());
  std::printf("Date %.9f\n", mess.Header.Date());
  PrintList("ToList", mess.Header.ToList());
  PrintList("CCList", mess.Header.CCList());
  PrintList("CustomHeaders", mess.Header.CustomHeaders);
  EachPart(mess.MessagePart, [](TMimePart& part, const std::string& path) {
    DumpPart(part, path);
    part.DecodePart();
    std::printf("decoded %s:\n", path.c_str());
    Print("", part.DecodedLines.Bytes());
  });
  mess.EncodeMessage();
  std::printf("encoded:\n");
  PrintMasked(mess.Lines);
  EachPart(mess.MessagePart, [](TMimePart& part, const std::string&) {
    part.DecodePart();
    part.EncodePart();
  });
  mess.EncodeMessage();
  std::printf("re-encoded:\n");
  PrintMasked(mess.Lines);
  EachPart(mess.MessagePart,
           [](TMimePart& part, const std::string& path) { DumpPart(part, path); });
}

}  // namespace
}  // namespace quendrix

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) quendrix::Dump(argv[i]);
  return 0;
}
