#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform.h"

namespace quendrix::platform {

namespace {

// The system's texts are ANSI bytes (GBK for the Chinese ones); a UTF-8
// terminal shows them readable only after conversion, done here for display.
std::string AnsiToUtf8ForDisplay(const std::string& ansi) {
  const std::string from = "CP" + std::to_string(AnsiCodePage() == 1252 ? 936 : AnsiCodePage());
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return ansi;
  std::string out(ansi.size() * 4 + 4, '\0');
  char* in_ptr = const_cast<char*>(ansi.data());
  size_t in_left = ansi.size();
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

}  // namespace

namespace detail {
void ShowMessageBox(const std::string& ansi_text) {
  const std::string shown = AnsiToUtf8ForDisplay(ansi_text);
  std::fprintf(stderr, "[Quendrix] %s\n", shown.c_str());
  std::fflush(stderr);
}
}  // namespace detail

}  // namespace quendrix::platform
