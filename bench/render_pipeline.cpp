// The whole render of one mail, through the plug-in's own RenderMail, with a
// minimal host in the same process: the host serves the mail file as the
// source, a scratch folder for the pictures and "utf-8" as its charset, and
// keeps only the size of the new source it gets. One process per
// measurement, so that its peak memory is that of one mail:
//   render_pipeline gen WORKLOAD SCALE FILE   write a generated mail
//   render_pipeline run FILE OUTDIR [REPEAT]  render FILE REPEAT times, the
//                                             pictures going to OUTDIR
//   render_pipeline copy FILE [REPEAT]        the baseline: read and copy
//   render_pipeline boundary [COUNT]          COUNT GenerateBoundary calls
// run and copy print "seconds=S peak_x_mail=P mail_bytes=B"; boundary prints
// "boundaries=N seconds=S ms_each=M". The settings are a fresh dialog's:
// every switch on, the default template.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "hostapi/beckyapi.h"
#include "mime/mimepart.h"
#include "platform/platform.h"
#include "render/rendermail.h"
#include "render/rendersettings.h"
#include "settings/Bksetting.h"

namespace quendrix {
namespace {

// What the host keeps between its calls.
struct THostState {
  std::string TempFolder;      // ends with "/"
  std::string Answer;          // BKA_MIMEHeader's last answer
  std::size_t SourceSize = 0;  // of the last source served
  std::size_t NewSourceSize = 0;
  int NewSources = 0;
  int Messages = 0;
};
THostState host;

// The host reads the mail when asked, into a block of its own: the render
// frees it with BKA_Free.
char* QUENDRIX_STDCALL GetSource(const char* mail_id) {
  std::FILE* file = std::fopen(mail_id, "rb");
  if (file == nullptr) return nullptr;
  std::fseek(file, 0, SEEK_END);
  const auto size = static_cast<std::size_t>(std::ftell(file));
  std::fseek(file, 0, SEEK_SET);
  auto* block = static_cast<char*>(std::malloc(size + 1));
  if (block != nullptr && std::fread(block, 1, size, file) == size) {
    block[size] = '\0';
    host.SourceSize = size;
  } else {
    std::free(block);
    block = nullptr;
  }
  std::fclose(file);
  return block;
}

void QUENDRIX_STDCALL SetSource(const char*, const char* source) {
  host.NewSourceSize = std::strlen(source);
  ++host.NewSources;
}

const char* QUENDRIX_STDCALL GetTempFolder() {
  return host.TempFolder.c_str();
}

char* QUENDRIX_STDCALL MIMEHeader(const char* text, char*, int, int) {
  host.Answer = text;
  return host.Answer.data();
}

void* QUENDRIX_STDCALL Alloc(std::uint32_t size) {
  return std::malloc(size);
}

void QUENDRIX_STDCALL Free(void* block) {
  std::free(block);
}

int QUENDRIX_STDCALL GetCharSet(const char*, char* buffer, int size) {
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", "utf-8");
  return 1;
}

void BindHost(const std::string& outdir) {
  host.TempFolder = outdir + "/";
  BeckyApi.BKA_GetSource = &GetSource;
  BeckyApi.BKA_SetSource = &SetSource;
  BeckyApi.BKA_GetTempFolder = &GetTempFolder;
  BeckyApi.BKA_MIMEHeader = &MIMEHeader;
  BeckyApi.BKA_Alloc = &Alloc;
  BeckyApi.BKA_Free = &Free;
  BeckyApi.BKA_GetCharSet = &GetCharSet;
  platform::SetMessageSink([](const std::string& text) {
    if (host.Messages++ == 0) std::fprintf(stderr, "render message: %s\n", text.c_str());
  });
}

// One render; a render that shows a message or hands back no source makes
// the measurement fail, so that no number comes from a render that did not
// happen.
std::size_t RenderOnce(const std::string& path, const std::string& outdir) {
  static std::optional<RenderSettings> settings;
  if (!settings) {
    BindHost(outdir);
    settings.emplace();
    settings->Template = DefaultTemplateText();
  }
  const int before = host.NewSources;
  RenderMail(path, *settings);
  if (host.Messages != 0 || host.NewSources != before + 1) {
    std::fprintf(stderr, "the render of %s gave no new source\n", path.c_str());
    std::exit(3);
  }
  bench::Stage("render", host.NewSourceSize);
  return host.SourceSize;
}

// What GenerateBoundary's wait for the tick costs: a render makes two.
int TimeBoundaries(int count) {
  const auto start = std::chrono::steady_clock::now();
  std::size_t length = 0;
  for (int i = 0; i < count; ++i) length += GenerateBoundary().size();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("boundaries=%d seconds=%.4f ms_each=%.3f\n", count, seconds, seconds * 1000 / count);
  return length == 0 ? 1 : 0;
}

}  // namespace
}  // namespace quendrix

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "boundary")
    return quendrix::TimeBoundaries(args.size() > 1 ? std::stoi(args[1]) : 1000);
  return quendrix::bench::PipelineMain("render_pipeline", args, quendrix::RenderOnce);
}
