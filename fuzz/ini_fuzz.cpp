// The INI reader and writer on an arbitrary file: keys named in the file and
// a few fixed ones are read, a key is written and must read back as written,
// and every other key must read as before the write.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "platform/platform.h"

using namespace quendrix;

namespace {

struct Name {
  std::string section;
  std::string key;
};

// Aborts with the broken rule named, so a finding says what it found.
void Check(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", rule);
  std::abort();
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

// A name the settings could use: no line break, NUL, brackets, '=' or
// comment mark, no blank at either end.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 64 || IsBlank(name.front()) || IsBlank(name.back())) {
    return false;
  }
  return name.find_first_of(std::string_view("\r\n\0[]=;\"'", 10)) == std::string_view::npos;
}

// A value that reads back exactly: no line break or NUL, and neither blanks
// nor quotes at its ends, which the reader takes off.
bool PlainValue(std::string_view value) {
  if (value.empty()) return true;
  const auto at_end = [](char c) { return IsBlank(c) || c == '"' || c == '\''; };
  if (at_end(value.front()) || at_end(value.back())) return false;
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The fixed names, and the plain names that the file's first lines carry:
// "[name]" starts a section, "key=" names a key in it.
std::vector<Name> Probes(std::string_view text) {
  std::vector<Name> names{
      {"Setting", "Enable"}, {"Setting", "html"}, {"setting", "HTML"}, {"Other", "key"}};
  std::string section = "Setting";
  for (int line = 0; line < 16 && !text.empty(); ++line) {
    const std::size_t end = text.find('\n');
    const std::string_view content = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::size_t close = content.find(']');
    if (!content.empty() && content.front() == '[' && close != std::string_view::npos) {
      const std::string_view name = content.substr(1, close - 1);
      if (PlainName(name)) section = name;
      continue;
    }
    const std::string_view key = content.substr(0, content.find('='));
    if (PlainName(key)) names.push_back({section, std::string(key)});
  }
  return names;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

constexpr std::size_t kLong = 4096;
const std::string kMissing = "<missing>";

std::string Read(const std::string& ini, const Name& name, std::size_t size = kLong) {
  return platform::ProfileReadString(ini, name.section, name.key, kMissing, size);
}

// The value to write: the file's last line when it is plain, else one made up.
std::string ValueToWrite(std::string_view text) {
  const std::size_t start = text.find_last_of("\r\n");
  std::string_view last = start == std::string_view::npos ? text : text.substr(start + 1);
  last = last.substr(0, 200);
  return PlainValue(last) ? std::string(last) : "v" + std::to_string(text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchFolder folder("quendrix_ini_fuzz_");
  folder.Empty();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string ini = folder.File("quendrix.ini");
  Check(platform::WriteWholeFile(ini, std::string(text)), "the scratch file is written");

  const std::vector<Name> probes = Probes(text);
  std::vector<std::string> before;
  for (const Name& probe : probes) {
    before.push_back(Read(ini, probe));
#ifndef _WIN32
    // A short buffer cuts the value to its size less one byte. The system's
    // own reader may cut a quoted value before taking its quotes off.
    const std::size_t cut = size % 7 + 1;
    Check(Read(ini, probe, cut) == before.back().substr(0, cut - 1),
          "a short buffer cuts the value");
#endif
  }

  const Name& target = probes[size % probes.size()];
  const std::string value = ValueToWrite(text);
  Check(platform::ProfileWriteString(ini, target.section, target.key, value), "the key is written");
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const bool same =
        SameName(probes[i].section, target.section) && SameName(probes[i].key, target.key);
    const std::string now = Read(ini, probes[i]);
    if (same) Check(now == value, "the written key reads back");
    if (!same) Check(now == before[i], "every other key reads as before");
  }
  return 0;
}
