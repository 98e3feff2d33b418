// The whole render on arbitrary bytes: a host that serves the input as the
// mail source, a private temporary folder, every switch on. RenderMail must
// come back on any input, freeing what the host handed out, and whatever it
// gives back must read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "Bksetting.h"
#include "beckyapi.h"
#include "mimemess.h"
#include "platform.h"
#include "rendermail.h"

using namespace quendrix;

namespace {

std::string g_source;
std::string g_folder;
std::string g_result;
int g_blocks = 0;

char* QUENDRIX_STDCALL GetSource(const char*) {
  char* block = static_cast<char*>(std::malloc(g_source.size() + 1));
  std::memcpy(block, g_source.c_str(), g_source.size() + 1);
  ++g_blocks;
  return block;
}
void QUENDRIX_STDCALL SetSource(const char*, const char* source) {
  g_result = source;
}
const char* QUENDRIX_STDCALL GetTempFolder() {
  return g_folder.c_str();
}
char* QUENDRIX_STDCALL MIMEHeader(const char* text, char*, int, int) {
  return const_cast<char*>(text);
}
void* QUENDRIX_STDCALL Alloc(std::uint32_t size) {
  ++g_blocks;
  return std::calloc(size, 1);
}
int QUENDRIX_STDCALL GetCharSet(const char*, char* buffer, int size) {
  std::strncpy(buffer, "UTF-8", static_cast<std::size_t>(size));
  return 1;
}
void QUENDRIX_STDCALL Free(void* block) {
  --g_blocks;
  std::free(block);
}

TBkSettingForm& Settings() {
  static TBkSettingForm* form = [] {
    const auto folder = std::filesystem::temp_directory_path() / "quendrix_render_fuzz";
    std::filesystem::create_directories(folder);
    g_folder = folder.string() + static_cast<char>(std::filesystem::path::preferred_separator);
    BeckyApi.BKA_GetSource = &GetSource;
    BeckyApi.BKA_SetSource = &SetSource;
    BeckyApi.BKA_GetTempFolder = &GetTempFolder;
    BeckyApi.BKA_MIMEHeader = &MIMEHeader;
    BeckyApi.BKA_Alloc = &Alloc;
    BeckyApi.BKA_GetCharSet = &GetCharSet;
    BeckyApi.BKA_Free = &Free;
    platform::SetMessageSink([](const std::string&) {});
    return new TBkSettingForm(nullptr, (folder / "none.ini").string());
  }();
  return *form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBkSettingForm& settings = Settings();
  g_source.assign(reinterpret_cast<const char*>(data), size);
  g_result.clear();
  RenderMail("1", settings);
  if (g_blocks != 0) std::abort();
  if (!g_result.empty()) {
    TMimeMess again;
    again.Lines.SetText(g_result);
    again.DecodeMessage();
  }
  return 0;
}
