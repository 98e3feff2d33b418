// Header fields for generated mails, in the forms real mailers write.
#include <array>

#include "tests/mailgen/mailgen_internal.h"

namespace quendrix::mailgen {

namespace {

// Builds header text from the choices in c: mailboxes, subjects, dates and the name parameters of
// pictures come out as unfolded strings, and Fold cuts a complete field into physical lines.
// NameParameters decides which header fields carry a picture's name, NameParameter picks the form,
// and Extended writes the RFC 2231 ones. Their labels and encoded words gather in one
// TNameParameters, beside the name the render is held to. SafeAscii decides in several places
// whether a name can stand in plain quotes, be labelled us-ascii or be expected back unchanged. No
// state is kept between calls, so the order of the draws from c alone decides the result.
bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// Blanks of field where it may fold: after the colon, outside quotes,
// between two characters that are no blanks (so no line ends in a blank and
// a quoted value keeps its text whatever the folding).
std::vector<std::size_t> FoldPoints(const std::string& field) {
  std::vector<std::size_t> points;
  const std::size_t colon = field.find(':');
  if (colon == std::string::npos) return points;
  bool quoted = false;
  // Expects "Name: value": the scan starts at the value's first character, so the blank after the
  // colon is no fold point and the first line always holds some of the value. In To: "Doe, Jane"
  // <a> the blank after the comma is quoted, which leaves only the one before <a>. An empty value
  // ends the loop at once.
  for (std::size_t i = colon + 2; i + 1 < field.size(); ++i) {
    if (field[i] == '"' && field[i - 1] != '\\') quoted = !quoted;
    if (!quoted && field[i] == ' ' && !IsBlank(field[i - 1]) && !IsBlank(field[i + 1]))
      points.push_back(i);
  }
  return points;
}

// Fold draws its index with a literal 5, which must follow the size of this array.
constexpr std::array<const char*, 5> kBlankOnly = {" ", "\t", "   ", " \t ", "\t\t"};

// Leaves out quotes, backslashes, percent signs and slashes as well as all bytes from 0x80 on, so
// a text that passes can go between quotes without escaping. An empty text fails.
bool SafeAscii(std::string_view name) {
  if (name.empty()) return false;
  for (const char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == ' ' || ch == '.' || ch == '_' || ch == '-' ||
                    ch == '(' || ch == ')';
    if (!ok) return false;
  }
  return true;
}

// Narrower than SafeAscii: blanks and parentheses would end an unquoted parameter value, so names
// with them must be quoted.
bool IsToken(std::string_view name) {
  for (const char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
    if (!ok) return false;
  }
  return !name.empty();
}

// UTF-8 text as the host decodes it into its ANSI code page: a character
// the code page lacks becomes "?", as WideCharToMultiByte makes it.
std::string AnsiText(std::string_view utf8) {
  std::string text;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      text += utf8[i];
    } else if (byte >= 0xC0) {
      // One "?" for each lead byte; continuation bytes (0x80 to 0xBF) add nothing. So C3 A9
      // followed by ".jpg" becomes "?.jpg".
      text += '?';
    }
  }
  return text;
}

// name=value with the value quoted or as a token.
std::string Plain(TChoices& c, std::string_view parameter, std::string_view value) {
  if (IsToken(value) && c.Chance(40))
    return "; " + std::string(parameter) + "=" + std::string(value);
  return "; " + std::string(parameter) + "=\"" + std::string(value) + "\"";
}

// The charset and language of an RFC 2231 value: one that holds the value's
// bytes (us-ascii only for ASCII ones).
std::string Rfc2231Charset(TChoices& c, std::string_view value) {
  static constexpr std::array<const char*, 5> kCharsets = {"utf-8''", "UTF-8''", "utf-8'en'",
                                                           "UTF-8'ja'", "us-ascii'en-us'"};
  // The us-ascii entry must stay last: drawing below 4 is what keeps it from values that fail
  // SafeAscii.
  return kCharsets[static_cast<std::size_t>(c.Below(SafeAscii(value) ? 5 : 4))];
}

// parameter*=charset'lang'escapes, or its value in sections
// parameter*0*=...; parameter*1*=... (plain sections now and then).
std::string Extended(TChoices& c, std::string_view parameter, const std::string& value,
                     std::string& label) {
  const std::string p(parameter);
  if (value.size() < 4 || c.Chance(50)) {
    label += " " + p + "*=";
    return "; " + p + "*=" + Rfc2231Charset(c, value) + PercentEscaped(value);
  }
  const int sections = c.Between(2, std::min<int>(4, static_cast<int>(value.size())));
  std::vector<std::string> texts;
  std::size_t at = 0;
  for (int k = 0; k < sections; ++k) {
    const std::size_t left = value.size() - at;
    // Each section takes half of what is left and the last takes the rest: 10 bytes in 4 sections
    // give 5, 2, 1 and 2. With 4 bytes in 4 sections they are 2, 1, 1 and 0, so the last section
    // can be empty.
    const std::size_t take = k + 1 == sections ? left : std::max<std::size_t>(1, left / 2);
    // The cut goes by bytes and may split a UTF-8 character. Both halves then fail SafeAscii and
    // are percent-escaped, so joining the sections restores the character.
    texts.push_back(value.substr(at, take));
    at += take;
  }
  const bool encoded = !SafeAscii(value) || c.Chance(50);
  std::vector<std::string> parts;
  for (int k = 0; k < sections; ++k) {
    const std::string& text = texts[static_cast<std::size_t>(k)];
    const std::string head = p + "*" + std::to_string(k);
    // Section 0 is escaped whenever any section may be, because it alone carries the charset and
    // language. Later sections may mix escaped and quoted forms, but a quoted one must pass
    // SafeAscii.
    if (encoded && (k == 0 || !SafeAscii(text) || c.Chance(60)))
      parts.push_back(head + "*=" + (k == 0 ? Rfc2231Charset(c, value) : "") +
                      PercentEscaped(text));
    else
      parts.push_back(head + "=\"" + text + "\"");
  }
  // The section numbers travel with their texts, so the value is unchanged for a reader that joins
  // by number.
  if (c.Chance(10)) std::swap(parts.front(), parts.back());  // sections out of order
  label += " " + p + "*0..*" + std::to_string(sections - 1) + (encoded ? " encoded" : "");
  std::string out;
  for (const std::string& part : parts) out += "; " + part;
  return out;
}

std::string EncodedWordName(TChoices& c, const std::string& name) {
  const char encoding = c.Chance(50) ? 'B' : 'Q';
  return EncodedWord(c.Chance(50) ? "UTF-8" : "utf-8", encoding, name);
}

// One of the name's parameter forms for parameter ("name" or "filename").
std::string NameParameter(TChoices& c, std::string_view parameter, const std::string& name,
                          int serial, TNameParameters& out) {
  const std::string p(parameter);
  switch (c.Below(8)) {
    case 1:
    case 2:
      out.Label += " " + p + "*";
      return Extended(c, p, name, out.Label);
    case 3: {
      const std::string word = EncodedWordName(c, name);
      // The key is the word without its quotes, as the host gets it to decode.
      out.RawEncodedWords.emplace_back(word, AnsiText(name));
      out.Label += " " + p + "=word";
      return "; " + p + "=\"" + word + "\"";
    }
    case 4: {
      // A plain ASCII stand-in beside the RFC 2231 name, in either order:
      // the extended form names the file (RFC 2231, RFC 6266 section 4.3).
      const std::string fallback = "attachment-" + std::to_string(serial) + ".dat";
      std::string extended = Extended(c, p, name, out.Label);
      out.Label += " " + p + "=fallback";
      return c.Chance(50) ? Plain(c, p, fallback) + extended : extended + Plain(c, p, fallback);
    }
    case 5:
      // Expected stays the bare name, so "photos/2024/beach.jpg" must come out as "beach.jpg".
      // Other names fall through and are written whole, their raw UTF-8 bytes included.
      if (SafeAscii(name) && name.find('/') == std::string::npos) {
        out.Label += " " + p + "=path";
        return "; " + p + "=\"photos/2024/" + name + "\"";
      }
      [[fallthrough]];
    default:
      out.Label += " " + p + "=";
      return Plain(c, p, name);
  }
}

}  // namespace

TLines Fold(TChoices& c, const std::string& field) {
  const std::vector<std::size_t> points = FoldPoints(field);
  TLines lines;
  if (points.empty() || !c.Chance(field.size() > 78 ? 70 : 20)) {
    lines.push_back(field);
    return lines;
  }
  std::size_t from = 0;
  for (const std::size_t at : points) {
    // A piece already longer than 70 characters is cut at the next fold point whatever the draw.
    // Lines can still be longer where fold points lie far apart.
    if (!c.Chance(35) && !(at - from > 70)) continue;
    // The cut comes before the blank, which then begins the continuation line, so no character of
    // the field is lost.
    lines.push_back(field.substr(from, at - from));
    from = at;
    // Something always follows a blank-only line, since a fold point is never the field's last
    // character and the rest is added after the loop.
    if (c.Chance(20)) lines.push_back(kBlankOnly[static_cast<std::size_t>(c.Below(5))]);
  }
  lines.push_back(field.substr(from));
  // Continuations that begin with a tab instead of the blank.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // The test of the second character keeps the blank-only lines as they were drawn.
    if (lines[i].starts_with(' ') && lines[i].size() > 1 && !IsBlank(lines[i][1]) && c.Chance(20))
      lines[i][0] = '\t';
  }
  return lines;
}

std::string Mailbox(TChoices& c, int n) {
  const std::string address = "user" + std::to_string(n) + "@example.org";
  switch (c.Below(9)) {
    case 1:
      return "Ann Example <" + address + ">";
    case 2:
      // The comma here, like the one in the comment form below, does not separate addresses; a
      // reader that splits at every comma gets two mailboxes.
      return "\"Doe, Jane\" <" + address + ">";
    case 3:
      return EncodedWord("UTF-8", 'B', "\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E") + " <" +
             address + ">";
    case 4:
      return EncodedWord("ISO-2022-JP", 'B', "\x1B$B;3ED\x1B(B") + " <" + address + ">";
    case 5:
      return EncodedWord("iso-8859-1", 'Q', "Andr\xE9 M\xFCller") + " <" + address + ">";
    case 6:
      return address + " (Comment, with a comma)";
    case 7:
      return EncodedWord("gb2312", 'B', "\xCD\xF5\xD0\xA1\xC3\xF7") + " <" + address + ">";
    case 8:
      return EncodedWord("euc-kr", 'B', "\xB1\xE8\xC3\xB6\xBC\xF6") + " <" + address + ">";
    default:
      return address;
  }
}

std::string Subject(TChoices& c, int n) {
  const std::string number = std::to_string(n);
  switch (c.Below(7)) {
    case 1:
      return EncodedWord("UTF-8", 'B', "\xE5\x86\x99\xE7\x9C\x9F " + number);
    case 2:
      // Blanks between two adjacent encoded words are not part of the text (RFC 2047), so the two
      // decode as one run; the blank before the number stays.
      return EncodedWord("ISO-2022-JP", 'B', "\x1B$B<L??\x1B(B") + " " +
             EncodedWord("ISO-2022-JP", 'B', "\x1B$B$G$9\x1B(B") + " " + number;
    case 3:
      return "Re: Fwd: " + EncodedWord("iso-8859-1", 'Q', "caf\xE9 au lait") + " " + number;
    case 4:
      return "A long subject line that goes on and on about the pictures of the holiday " + number +
             " and the meeting after it, well past the length of one line";
    case 5:
      return EncodedWord("euc-kr", 'B', "\xBB\xE7\xC1\xF8 ") +
             EncodedWord("gb2312", 'B', "\xD5\xD5");
    case 6:
      return "";  // an empty subject
    default:
      return "pictures " + number;
  }
}

std::string DateText(TChoices& c) {
  static constexpr std::array<const char*, 6> kDates = {
      "Sun, 5 Jan 2003 14:03:09 +0000",        "Tue, 02 Jul 2024 08:15:00 +0900",
      "Wed, 31 Dec 2025 23:59:59 -0800 (PST)", "1 Mar 2020 00:00 +0100",
      "Fri, 29 Feb 2008 10:20:30 GMT",         "Mon,  7 Oct 2019 9:05:01 +0530"};
  return kDates[static_cast<std::size_t>(c.Below(6))];
}

TNameParameters NameParameters(TChoices& c, const std::string& name, int serial) {
  TNameParameters out;
  // A name that fails SafeAscii may be changed by the host's code page, so only its extension is
  // held to.
  out.Expected = SafeAscii(name) ? name : std::string();
  switch (c.Below(4)) {
    case 1:  // the type's name only
      out.TypeParameter = NameParameter(c, "name", name, serial, out);
      break;
    case 2:  // the disposition's file name only
      out.DispositionParameter = NameParameter(c, "filename", name, serial, out);
      break;
    default:
      // The two forms are drawn independently but from the same name and serial, so Expected holds
      // whichever parameter the render reads.
      out.TypeParameter = NameParameter(c, "name", name, serial, out);
      out.DispositionParameter = NameParameter(c, "filename", name, serial, out);
  }
  return out;
}

}  // namespace quendrix::mailgen
