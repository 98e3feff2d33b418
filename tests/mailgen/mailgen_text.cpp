// Texts and picture bytes for generated mails.
#include <array>
#include <utility>

#include "tests/mailgen/mailgen_internal.h"

namespace quendrix::mailgen {

namespace {

// "Hello" and the like in each charset, as the bytes a mailer writes. The
// readers of this plug-in write Japanese, Chinese and Korean as often as
// Western languages.
constexpr std::array<TCharsetText, 11> kCharsets = {{
    {"us-ascii", "plain ASCII text only", true},
    {"utf-8",
     "gr\xC3\xBC\xC3\x9F"
     "e \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xED\x95\x9C",
     false},
    {"iso-8859-1",
     "fa\xE7"
     "ade na\xEFve d\xE9j\xE0",
     false},
    {"ISO-2022-JP", "\x1B$B$3$s$K$A$O\x1B(B world", true},
    {"shift_jis", "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD \x95\x5C", false},
    {"gb2312", "\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7", false},
    {"euc-kr", "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4", false},
    {"big5", "\xA7\x41\xA6\x6E", false},
    {"koi8-r", "\xD0\xD2\xC9\xD7\xC5\xD4 \xCD\xC9\xD2", false},
    {"windows-1252", "\x93quoted\x94 \x80 5 \x85", false},
    {"UTF-8",
     "\xE4\xBD\xA0\xE5\xA5\xBD \xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF",
     false},
}};

// None of these words starts with "begin" or "end", so a line made by Words alone is not one that
// LooksLikeUUEdge accepts. Keep that in mind when adding a word.
constexpr std::array<const char*, 24> kWords = {
    "mail",  "picture", "hello", "the",   "quick",  "brown",   "fox",      "jumps",
    "over",  "lazy",    "dog",   "photo", "scan",   "holiday", "report",   "meeting",
    "lunch", "see",     "you",   "soon",  "thanks", "regards", "Quendrix", "attached"};

// Draws one choice per word, so the same choices give the same line. A count of 0 draws nothing
// and returns an empty string, which TextLine uses for a phrase that stands alone.
std::string Words(TChoices& c, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += ' ';
    line += kWords[static_cast<std::size_t>(c.Below(static_cast<int>(kWords.size())))];
  }
  return line;
}

}  // namespace

// The reference points into a constant table and stays valid for the whole run. UTF-8 is there
// twice, in lower and upper case, so it has two of the eleven entries.
const TCharsetText& PickCharset(TChoices& c) {
  return kCharsets[static_cast<std::size_t>(c.Below(static_cast<int>(kCharsets.size())))];
}

// A prefix test that ignores ASCII case: "END", "endless" and "Beginning 644" all count, while a
// line with a blank in front does not. An empty line is shorter than both words and gives false.
bool LooksLikeUUEdge(std::string_view line) {
  const auto starts = [line](std::string_view word) {
    if (line.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char ch = line[i];
      // Only the line is folded, so the words passed to starts have to be in lower case.
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      if (ch != word[i]) return false;
    }
    return true;
  };
  return starts("begin") || starts("end");
}

std::string TextLine(TChoices& c, const TCharsetText& charset) {
  // 0 and 10 to 15 have no case of their own and reach the default, so seven of the sixteen values
  // give a plain line of words.
  switch (c.Below(16)) {
    case 1:
      return "-- ";  // the signature separator, with its blank
    case 2:
      return "> " + Words(c, c.Between(1, 8));
    case 3:
      return "a <b>tag</b> & an &amp; entity < > " + Words(c, 2);
    case 4:
      // Even twenty of the shortest words, three letters each, make 20 * 3 + 19 = 79 characters.
      return Words(c, c.Between(20, 60));  // longer than a header line may be
    case 5:
      return Words(c, c.Between(1, 10)) + " ";  // format=flowed soft break
    case 6:
      return "\t" + Words(c, 3) + "\tcolumns\t";
    case 7:
    case 8: {
      // The words are drawn in a statement of their own because the operands of + have no fixed
      // order of evaluation. Inside the sum, their draws could change places with the one for the
      // blank, and a seed would give another text under another compiler. With no words, the line
      // starts with the phrase or with one blank.
      const std::string words = Words(c, c.Below(4));
      return words + (c.Chance(50) ? " " : "") + charset.Phrase;
    }
    case 9:
      // A body line that starts with "From " looks like the separator between mails in an mbox
      // file.
      return "From the " + Words(c, 3);
    default:
      return Words(c, c.Between(1, 12));
  }
}

// Gives at least one line and at most eleven: up to two empty ones in front, one to eight in the
// middle and one empty one at the end.
TLines TextLines(TChoices& c, const TCharsetText& charset) {
  TLines lines;
  if (c.Chance(15)) lines.emplace_back();
  if (c.Chance(5)) lines.emplace_back();
  const int count = c.Between(1, 8);
  for (int i = 0; i < count; ++i) {
    // Only the chosen side of the conditional runs, so an empty line uses up no choices beyond
    // this one.
    lines.push_back(c.Chance(12) ? std::string() : TextLine(c, charset));
  }
  if (c.Chance(10)) lines.emplace_back();
  return lines;
}

// The meta line names the same charset whose bytes go into the paragraphs. Each url gets one line,
// in the order given, and is inserted as it stands: a blank or ">" in it would end the unquoted
// form early, a quote or ")" one of the others.
TLines HtmlLines(TChoices& c, const TCharsetText& charset, const std::vector<std::string>& urls) {
  TLines lines;
  if (c.Chance(50)) lines.emplace_back("<!DOCTYPE html>");
  lines.emplace_back("<html><head>");
  lines.push_back(std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                  charset.Name + "\">");
  lines.emplace_back("</head><body>");
  const int count = c.Between(1, 5);
  for (int i = 0; i < count; ++i) {
    // Drawn before the sum below for the same reason as in TextLine, to keep the order of the
    // choices fixed.
    const std::string words = Words(c, c.Between(1, 9));
    lines.push_back("<p>" + words + (c.Chance(40) ? charset.Phrase : "") + "</p>");
  }
  if (c.Chance(30)) lines.emplace_back("<img src=\"cid:inline1@example\">");
  for (const std::string& url : urls) {
    switch (c.Below(5)) {
      case 0:
        lines.push_back("<img src='" + url + "' alt=\"\">");
        break;
      case 1:
        lines.push_back("<p><img src=" + url + "></p>");
        break;
      case 2:
        lines.push_back("<table><tr><td background=\"" + url + "\">x</td></tr></table>");
        break;
      case 3:
        lines.push_back("<div style=\"background-image: url(" + url + ")\">x</div>");
        break;
      default:
        lines.push_back("<p><img width=\"10\" src=\"" + url + "\"></p>");
    }
  }
  lines.emplace_back("</body></html>");
  return lines;
}

// Starts with the signature that belongs to the extension, then fills up to a drawn size. The
// extension is compared exactly, with its dot and in lower case. One that is not listed, such as
// ".jp2", gets filler from the first byte.
std::string PictureBytes(TChoices& c, std::string_view extension) {
  std::string bytes;
  // The signatures are assigned as C strings, which end at the first zero byte, so a signature
  // written here cannot contain one.
  if (extension == ".png")
    bytes = "\x89PNG\r\n\x1A\n";
  else if (extension == ".gif")
    bytes = "GIF89a";
  else if (extension == ".jpg" || extension == ".jpeg")
    bytes = "\xFF\xD8\xFF\xE0";
  else if (extension == ".bmp")
    bytes = "BM";
  else if (extension == ".tif" || extension == ".tiff")
    bytes = "II*";
  if (c.Chance(3)) return {};  // an empty picture
  // Several sizes sit at the line lengths of the encodings: 45 bytes fill one UU line, 90 and 135
  // two and three, with 44 and 46 just beside the edge. 57 bytes make 76 base64 characters.
  static constexpr std::array<int, 12> kSizes = {1, 2, 3, 44, 45, 46, 54, 57, 90, 135, 200, 400};
  std::size_t size = static_cast<std::size_t>(kSizes[static_cast<std::size_t>(c.Below(12))]);
  // Each later draw replaces the size chosen before it, so the large range wins when both chances
  // come up.
  if (c.Chance(20)) size = static_cast<std::size_t>(c.Between(1, 700));
  if (c.Chance(3)) size = static_cast<std::size_t>(c.Between(2000, 6000));
  // A run may go past the wanted size, since its length is drawn without looking at what is left.
  while (bytes.size() < size) {
    const std::size_t run = static_cast<std::size_t>(c.Between(1, 90));
    switch (c.Below(4)) {
      case 0:
        bytes.append(run, '\0');  // a full UU line of zeros is "M" and 60 blanks
        break;
      case 1:
        bytes.append(run, '\xFF');
        break;
      default:
        bytes += c.Bytes(run);
    }
  }
  // Cuts off what the last run added too much. The signature is cut as well when the size is
  // smaller: a ".png" of size 1 is the single byte 0x89.
  bytes.resize(size);
  return bytes;
}

// Only text is folded. The second argument has to be in lower case already: "PNG" matches "png",
// but "png" does not match "PNG".
bool SameLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != lower[i]) return false;
  }
  return true;
}

// Changes A to Z only, whatever the locale. Bytes outside ASCII stay as they are.
std::string LowerAscii(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

// Returns the part from the last dot on, with the dot and in its own case: "a.tar.GZ" gives ".GZ"
// and "name." gives ".".
std::string ExtensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A backslash or colon after the last dot means that the dot belongs to a folder, as in
  // "dir.x\file", so the name has no extension.
  if (dot == std::string_view::npos || name.find_first_of("\\:", dot) != std::string_view::npos)
    return {};
  return std::string(name.substr(dot));
}

bool IsImageExtension(std::string_view ext) {
  for (const char* image : {".jpeg", ".jpg", ".jp2", ".gif", ".bmp", ".tif", ".tiff", ".png"})
    if (SameLower(ext, image)) return true;
  return false;
}

// Both extensions are in the list of IsImageExtension too, so a TIFF name passes both tests.
bool IsNoFileExtension(std::string_view ext) {
  return SameLower(ext, ".tif") || SameLower(ext, ".tiff");
}

// Subtypes match in any case. Each result is in lower case and starts with a dot, as PictureBytes
// needs it, and IsImageExtension accepts them all.
std::string TypeExtension(std::string_view subtype) {
  static constexpr std::array<std::pair<const char*, const char*>, 14> kTypes = {{
      {"jpeg", ".jpg"},
      {"jpg", ".jpg"},
      {"pjpeg", ".jpg"},
      {"x-jpeg", ".jpg"},
      {"tiff", ".tif"},
      {"x-tiff", ".tif"},
      {"tif", ".tif"},
      {"png", ".png"},
      {"x-png", ".png"},
      {"gif", ".gif"},
      {"bmp", ".bmp"},
      {"x-bmp", ".bmp"},
      {"x-ms-bmp", ".bmp"},
      {"jp2", ".jp2"},
  }};
  for (const auto& [type, ext] : kTypes)
    if (SameLower(subtype, type)) return ext;
  // An unknown or empty subtype counts as PNG, so the caller always gets an extension.
  return ".png";
}

}  // namespace quendrix::mailgen
