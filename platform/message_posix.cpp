#include <dlfcn.h>
#include <iconv.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace quendrix::platform {

std::string MessageTextToUtf8(const std::string& ansi_text) {
  const std::uint32_t code_page = ReadsMessagesAsGbk(AnsiCodePage()) ? 936 : AnsiCodePage();
  const std::string from = "CP" + std::to_string(code_page);
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return ansi_text;
  std::string out(ansi_text.size() * 4 + 4, '\0');
  char* in_ptr = const_cast<char*>(ansi_text.data());
  size_t in_left = ansi_text.size();
  char* out_ptr = out.data();
  size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1)) break;
    if (out_left == 0) break;
    *out_ptr++ = '?';  // a byte the code page lacks
    --out_left;
    ++in_ptr;
    --in_left;
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

namespace detail {
// POSIX has no message box of its own: the program that loaded us may show
// it (the stand-in host does, and reports it); otherwise standard error does.
void ShowMessageBox(const std::string& ansi_text) {
  using Handler = void (*)(const char*);
  if (auto handler = reinterpret_cast<Handler>(dlsym(RTLD_DEFAULT, kMessageBoxHandlerName))) {
    handler(ansi_text.c_str());
    return;
  }
  const std::string shown = MessageTextToUtf8(ansi_text);
  std::fprintf(stderr, "[Quendrix] %s\n", shown.c_str());
  std::fflush(stderr);
}
void ReportFileError(const std::string& path, const std::string& reason) {
  using Handler = void (*)(const char*, const char*);
  if (auto handler = reinterpret_cast<Handler>(dlsym(RTLD_DEFAULT, kFileErrorHandlerName)))
    handler(path.c_str(), reason.c_str());
}
}  // namespace detail

}  // namespace quendrix::platform
