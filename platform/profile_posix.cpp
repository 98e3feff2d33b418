// An INI reader and writer that behaves like GetPrivateProfileStringA and
// WritePrivateProfileStringA for plain "key=value" files: names compare
// ignoring ASCII case, values are trimmed and lose one pair of enclosing
// quotes, and a write changes only the one line it concerns.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform.h"

namespace quendrix::platform {

namespace {

struct IniLine {
  std::size_t begin;  // offset of the first byte
  std::size_t end;    // offset just past the text, before CR LF or LF
  std::size_t next;   // offset of the next line
};

std::vector<IniLine> SplitIniLines(std::string_view text) {
  std::vector<IniLine> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t newline = text.find('\n', begin);
    const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
    std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    if (end > begin && text[end - 1] == '\r') --end;
    lines.push_back({begin, end, next});
    begin = next;
  }
  return lines;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// "[name]" gives name; anything else gives false.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  name = Trim(line.substr(0, line.find(']')));
  return true;
}

// "key = value" gives both, trimmed; a line without '=' is a key with no value.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  line = Trim(line);
  if (line.empty() || line.front() == ';') return false;
  const std::size_t equals = line.find('=');
  key = Trim(line.substr(0, equals));
  value = equals == std::string_view::npos ? std::string_view{} : Trim(line.substr(equals + 1));
  return !key.empty();
}

std::string_view WithoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Where a section and its key sit in the file; npos for what is missing.
struct KeyPlace {
  std::size_t section = std::string::npos;  // line index of the first matching header
  std::size_t key = std::string::npos;      // line index of the key within it
  std::size_t last = std::string::npos;     // last non-blank line of that section
};

KeyPlace FindKey(std::string_view text, const std::vector<IniLine>& lines, std::string_view section,
                 std::string_view key) {
  KeyPlace place;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
    std::string_view name;
    std::string_view value;
    if (SectionName(line, name)) {
      if (place.section != std::string::npos && inside) break;  // the section ended
      inside = SameName(name, section);
      if (inside) place.section = place.last = i;
      continue;
    }
    if (!inside) continue;
    if (!Trim(line).empty()) place.last = i;
    if (KeyLine(line, name, value) && SameName(name, key)) {
      place.key = i;
      return place;
    }
  }
  return place;
}

// True with the text, or with none when there is no file; false when a file
// is there but cannot be read (a folder, say).
bool ReadIfPresent(const std::string& file, std::string& text) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return !error;
  try {
    return ReadWholeFile(file, text);
  } catch (const std::exception&) {  // a read error can surface as a stream failure
    text.clear();
    return false;
  }
}

}  // namespace

std::string ProfileReadString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& default_value,
                              std::size_t buffer_size) {
  if (buffer_size == 0) return {};
  std::string_view found = default_value;
  while (!found.empty() && found.back() == ' ') found.remove_suffix(1);  // as the system does
  std::string text;
  if (ReadIfPresent(file, text)) {
    const auto lines = SplitIniLines(text);
    const KeyPlace place = FindKey(text, lines, section, key);
    if (place.key != std::string::npos) {
      const IniLine& line = lines[place.key];
      std::string_view name;
      std::string_view value;
      KeyLine(std::string_view(text).substr(line.begin, line.end - line.begin), name, value);
      found = WithoutQuotes(value);
    }
  }
  return std::string(found.substr(0, buffer_size - 1));
}

bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
  // A line break would make the value a second line of the file.
  for (const std::string* part : {&section, &key, &value}) {
    if (part->find_first_of("\r\n") != std::string::npos) return false;
  }
  if (Trim(section).empty() || Trim(key).empty()) return false;
  std::string text;
  if (!ReadIfPresent(file, text)) return false;  // never overwrite what we could not read
  const auto lines = SplitIniLines(text);
  const std::string eol = text.find("\r\n") != std::string::npos || text.empty() ? "\r\n" : "\n";
  const KeyPlace place = FindKey(text, lines, section, key);
  std::string updated;
  updated.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (place.key != std::string::npos) {
    const IniLine& line = lines[place.key];
    std::string_view name;
    std::string_view old_value;
    KeyLine(std::string_view(text).substr(line.begin, line.end - line.begin), name, old_value);
    updated.append(text, 0, line.begin).append(name).append("=").append(value);
    updated.append(text, line.end, std::string::npos);
  } else if (place.section != std::string::npos) {
    const IniLine& line = lines[place.last];
    updated.append(text, 0, line.next);
    if (line.next == line.end) updated += eol;  // the file ended without a line break
    updated.append(key).append("=").append(value).append(eol);
    updated.append(text, line.next, std::string::npos);
  } else {
    updated = text;
    if (!updated.empty() && updated.back() != '\n') updated += eol;
    updated.append("[").append(section).append("]").append(eol);
    updated.append(key).append("=").append(value).append(eol);
  }
  return WriteWholeFile(file, updated);
}

}  // namespace quendrix::platform
