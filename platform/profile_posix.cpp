// An INI reader and writer that behaves like GetPrivateProfileStringA and
// WritePrivateProfileStringA for plain "key=value" files: names compare
// ignoring ASCII case, values are trimmed and lose one pair of enclosing
// quotes, only the first of duplicate sections and keys counts, and a write
// changes only the one line it concerns.
#include <string_view>

#include "platform/platform.h"

namespace quendrix::platform {

namespace {

struct IniLine {
  std::size_t begin = 0;  // offset of the first byte
  std::size_t end = 0;    // offset just past the text, before its line break
  std::size_t next = 0;   // offset of the next line
};

// The line starting at begin. Like the system's reader, a line ends at CR LF,
// at a lone LF and at a lone CR. Lines are found one at a time, so a file of
// nothing but line breaks costs no memory per line.
IniLine LineAt(std::string_view text, std::size_t begin) {
  const std::size_t end = text.find_first_of("\r\n", begin);
  if (end == std::string_view::npos) return {begin, text.size(), text.size()};
  std::size_t next = end + 1;
  if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return {begin, end, next};
}

// Where the first line starts: after a UTF-8 byte order mark, which the
// system's reader skips too.
std::size_t FirstLine(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// Ctrl-Z, the old end-of-file mark, counts as a blank, as the system has it.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1A';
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

// "[name]" gives name, up to the last ']'; a line without that ']' is no
// section header.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  const std::size_t close = line.rfind(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

struct KeyText {
  std::string_view key;
  std::string_view value;
  bool has_value = false;  // a line without '=' names a key that reads as missing
};

// "key = value" gives both, trimmed. A comment needs no rule of its own:
// ";Enable=FALSE" names the key ";Enable", which nobody asks for.
bool KeyLine(std::string_view line, KeyText& found) {
  line = Trim(line);
  if (line.empty()) return false;
  const std::size_t equals = line.find('=');
  found.key = Trim(line.substr(0, equals));
  found.has_value = equals != std::string_view::npos;
  found.value = found.has_value ? Trim(line.substr(equals + 1)) : std::string_view{};
  return !found.key.empty();
}

// The value as the system hands it out: a C string, so it ends at a NUL
// byte; then one pair of matching enclosing quotes goes.
std::string_view ReadableValue(std::string_view value) {
  value = value.substr(0, value.find('\0'));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Where a section and its key sit in the file.
struct KeyPlace {
  bool has_section = false;  // the first header of that name was found
  bool has_key = false;      // the key's first line within that section
  IniLine key;
  IniLine last;  // the last non-blank line of that section
  KeyText text;  // of the key's line
};

// Only the first section of the name counts: a key in a later one of the
// same name is not found, as with the system's reader.
KeyPlace FindKey(std::string_view text, std::string_view section, std::string_view key) {
  KeyPlace place;
  bool inside = false;
  for (std::size_t begin = FirstLine(text); begin < text.size();) {
    const IniLine line = LineAt(text, begin);
    begin = line.next;
    const std::string_view content = text.substr(line.begin, line.end - line.begin);
    std::string_view name;
    if (SectionName(content, name)) {
      if (inside) break;  // the section ended
      inside = SameName(name, section);
      if (inside) {
        place.has_section = true;
        place.last = line;
      }
      continue;
    }
    if (!inside) continue;
    if (!Trim(content).empty()) place.last = line;
    KeyText found;
    if (KeyLine(content, found) && SameName(found.key, key)) {
      place.has_key = true;
      place.key = line;
      place.text = found;
      return place;
    }
  }
  return place;
}

// True with the text, or with none when there is no file; false when a file
// is there but cannot be read (a folder, say).
bool ReadIfPresent(const std::string& file, std::string& text) {
  return !FileExists(file) || ReadWholeFile(file, text);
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
    const KeyPlace place = FindKey(text, section, key);
    if (place.has_key && place.text.has_value) found = ReadableValue(place.text.value);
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
  const std::string eol = text.find("\r\n") != std::string::npos || text.empty() ? "\r\n" : "\n";
  const KeyPlace place = FindKey(text, section, key);
  std::string updated;
  updated.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (place.has_key) {
    updated.append(text, 0, place.key.begin).append(place.text.key).append("=").append(value);
    updated.append(text, place.key.end, std::string::npos);
  } else if (place.has_section) {
    updated.append(text, 0, place.last.next);
    if (place.last.next == place.last.end) updated += eol;  // the file ended without a line break
    updated.append(key).append("=").append(value).append(eol);
    updated.append(text, place.last.next, std::string::npos);
  } else {
    updated = text;
    if (!updated.empty() && updated.back() != '\n' && updated.back() != '\r') updated += eol;
    updated.append("[").append(section).append("]").append(eol);
    updated.append(key).append("=").append(value).append(eol);
  }
  return WriteWholeFile(file, updated);
}

}  // namespace quendrix::platform
