// Parameters in the form of RFC 2231: a charset and percent escapes
// (filename*=UTF-8''%E5%86%99.jpg) and values continued over several
// sections (filename*0*=...; filename*1*=...).
#include <algorithm>
#include <utility>
#include <vector>

#include "mime/mimepart.h"
#include "util/strutil.h"
#include "util/uri.h"

namespace quendrix {

namespace {

// More sections than any mailer writes; a hostile line gets no more.
constexpr int kMaxSections = 1000;

struct Section {
  int index;
  bool encoded;
  std::string value;
  std::size_t order = 0;  // place on the line: the first of a repeated section wins
};

// A quoted value without its quotes and with its backslash escapes undone;
// anything else trimmed.
std::string ParameterValue(std::string_view value) {
  value = TrimView(value);
  if (value.size() < 2 || value.front() != '"') return std::string(value);
  std::string out;
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '"') break;
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

// The parameters after the first ";" of line, split at ";" outside quotes.
std::vector<std::string_view> SplitParameters(std::string_view line) {
  std::vector<std::string_view> out;
  bool quoted = false;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
    if (c != ';' || quoted) continue;
    if (start != std::string_view::npos) out.push_back(line.substr(start, i - start));
    start = i + 1;
  }
  if (start != std::string_view::npos) out.push_back(line.substr(start));
  return out;
}

// For name "filename": "filename*" is section 0, encoded; "filename*3" is
// section 3, "filename*3*" section 3 encoded. False for any other key.
bool ReadKey(std::string_view key, std::string_view name, Section& section) {
  if (key.size() <= name.size() || !StartsWithText(key, name) || key[name.size()] != '*')
    return false;
  std::string_view rest = key.substr(name.size() + 1);
  if (rest.empty()) {
    section.index = 0;
    section.encoded = true;
    return true;
  }
  section.encoded = rest.back() == '*';
  if (section.encoded) rest.remove_suffix(1);
  if (rest.empty() || rest.size() > 4 ||
      !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  section.index = std::stoi(std::string(rest));
  return section.index < kMaxSections;
}

}  // namespace

std::string GetWholeParameter(std::string_view line, std::string_view name) {
  for (std::string_view parameter : SplitParameters(line)) {
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = TrimView(parameter.substr(0, equals));
    if (key.size() == name.size() && StartsWithText(key, name))
      return ParameterValue(parameter.substr(equals + 1));
  }
  return {};
}

std::string GetExtendedParameter(std::string_view line, std::string_view name, TMimeChar target) {
  std::vector<Section> sections;
  for (std::string_view parameter : SplitParameters(line)) {
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    Section section;
    if (!ReadKey(TrimView(parameter.substr(0, equals)), name, section)) continue;
    section.value = ParameterValue(parameter.substr(equals + 1));
    section.order = sections.size();
    sections.push_back(std::move(section));
  }
  if (sections.empty()) return {};
  std::sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) {
    return a.index != b.index ? a.index < b.index : a.order < b.order;
  });
  // The charset stands before the first quote of the first section:
  // charset'language'value. Sections run 0, 1, 2 ... without a gap; a value
  // with one missing is broken, and the plain parameter beside it is the
  // better name.
  std::string charset;
  std::string bytes;
  int expected = 0;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& section = sections[i];
    if (i > 0 && section.index == sections[i - 1].index) continue;  // a repeated section
    if (section.index != expected++) return {};
    std::string_view value = section.value;
    if (i == 0 && section.encoded) {
      const std::size_t first = value.find('\'');
      const std::size_t second =
          first == std::string_view::npos ? first : value.find('\'', first + 1);
      if (second != std::string_view::npos) {
        charset = std::string(value.substr(0, first));
        value.remove_prefix(second + 1);
      }
    }
    if (section.encoded)
      bytes += PercentDecode(value);
    else
      bytes += value;
  }
  if (charset.empty()) return bytes;
  return CharsetConversion(bytes, GetCPFromID(charset), target);
}

}  // namespace quendrix
