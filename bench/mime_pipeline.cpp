// The whole road of a mail through the MIME model, as a render takes it:
// read the file, DecodeMessage, decode every picture and write it to a file,
// EncodeMessage, Lines.Text(). One process per measurement, so that its peak
// memory is that of one mail:
//   mime_pipeline gen WORKLOAD SCALE FILE   write a generated mail
//   mime_pipeline run FILE OUTDIR [REPEAT]  the pipeline, REPEAT times
//   mime_pipeline copy FILE [REPEAT]        the baseline: read and copy
// run and copy print "seconds=S peak_x_mail=P" (peak resident set over the
// mail's size, from /proc/self/status). WORKLOAD is big, uu, wide, deep or
// many; SCALE multiplies its size (2 doubles it, to check linear cost).
// Mails are generated deterministically: same arguments, same bytes.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/measure.h"
#include "codec/velcode.h"
#include "mime/mimemess.h"
#include "platform/platform.h"

namespace quendrix {
namespace {

using bench::ReadOrDie;
using bench::Stage;

// Writes each decoded picture; UU pictures inside text are cut out of the
// body's lines the way a render's UU scan does.
void WritePictures(TMimePart& part, const std::string& outdir, int& count) {
  if (part.PrimaryCode == MP_BINARY) {
    part.DecodePart();
    platform::WriteWholeFile(outdir + "/pic" + std::to_string(count++), part.DecodedLines.Bytes());
    return;
  }
  if (part.PrimaryCode != MP_TEXT || !part.AttachInside()) return;
  std::string picture;
  bool inside = false;
  for (std::string_view line : part.PartBody) {
    if (!inside) {
      inside = part.IsUUcode(line);
      continue;
    }
    if (line == "end") {
      platform::WriteWholeFile(outdir + "/uu" + std::to_string(count++), picture);
      picture.clear();
      inside = false;
      continue;
    }
    picture += DecodeUU(line);
  }
}

std::size_t RunOnce(const std::string& path, const std::string& outdir) {
  std::string source = ReadOrDie(path);
  const std::size_t size = source.size();
  Stage("read", size);
  TMimeMess mess;
  mess.Lines.SetText(std::move(source));
  Stage("lines", size);
  mess.DecodeMessage();
  Stage("decode", size);
  int count = 0;
  mess.MessagePart.OnWalkPart = [&](TMimePart& part) { WritePictures(part, outdir, count); };
  mess.MessagePart.WalkPart();
  Stage("pictures", size);
  mess.EncodeMessage();
  Stage("encode", size);
  const std::string text = mess.Lines.Text();
  Stage("text", size);
  if (text.size() < size / 2) std::fprintf(stderr, "short output\n");
  return size;
}
}  // namespace
}  // namespace quendrix

int main(int argc, char** argv) {
  return quendrix::bench::PipelineMain(
      "mime_pipeline", std::vector<std::string>(argv + 1, argv + argc), quendrix::RunOnce);
}
