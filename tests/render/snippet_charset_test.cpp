// The pictures' HTML is read in the charset of the HTML part that holds it:
// read back so, its caption is the picture's name and its src opens the
// picture's file, whatever the part's charset can hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render/snippetcharset.h"
#include "render/textbody.h"
#include "tests/render/render_fixture.h"
#include "util/strutil.h"

namespace quendrix::testing {
namespace {

constexpr char kMail[] = "render-accented-name-snippet-charset.eml";
constexpr char kRawName[] = "=?UTF-8?Q?caf=C3=A9_=E2=82=AC.png?=";
// The name as the host decodes it on a Western system: code page 1252.
constexpr char kAnsiName[] = "caf\xE9 \x80.png";
constexpr char kUtf8Name[] = "caf\xC3\xA9 \xE2\x82\xAC.png";

// What HTML makes of a text: numeric references and the named ones of
// markup read.
std::string ReadReferences(std::string_view html) {
  std::string out;
  for (std::size_t at = 0; at < html.size(); ++at) {
    const std::size_t end = html[at] == '&' ? html.find(';', at) : std::string_view::npos;
    if (end == std::string_view::npos) {
      out += html[at];
      continue;
    }
    const std::string name(html.substr(at + 1, end - at - 1));
    if (name.size() > 1 && name[0] == '#') {
      const unsigned long value = std::strtoul(name.c_str() + 1, nullptr, 10);
      const std::string unit{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
      out += CharsetConversion(unit, UCS_2, UTF_8);
    } else if (name == "amp" || name == "lt" || name == "gt" || name == "quot") {
      out += name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">" : "\"";
    } else {
      out += html[at];
      continue;
    }
    at = end;
  }
  return out;
}

std::string Relabelled(std::string mail, const std::string& charset) {
  const std::string label = "charset=utf-8";
  mail.replace(mail.find(label), label.size(), "charset=" + charset);
  return mail;
}

// The text between the first open and the next close after it.
std::string Between(const std::string& text, std::string_view open, std::string_view close) {
  const std::size_t start = text.find(open);
  if (start == std::string::npos) return {};
  const std::size_t from = start + open.size();
  return text.substr(from, text.find(close, from) - from);
}

class SnippetCharsetTest : public RenderTest {
 protected:
  // The first part of the tree whose text holds the pictures' HTML.
  static const TMimePart* SnippetPart(const TMimePart& root) {
    std::vector<const TMimePart*> pending{&root};
    while (!pending.empty()) {
      const TMimePart* part = pending.back();
      pending.pop_back();
      if (part->DecodeTextBody().find("<IMG src=") != std::string::npos) return part;
      for (int i = part->GetSubPartCount() - 1; i >= 0; --i) pending.push_back(part->GetSubPart(i));
    }
    return nullptr;
  }

  // Renders the mail, its HTML part labelled html_charset and the host's
  // charset host_charset, and reads the snippet back in its part's charset.
  void RenderAndRead(bool new_sheet, const std::string& html_charset,
                     const std::string& host_charset) {
    settings_.NewTabSheet = new_sheet;
    host_.Charset = host_charset;
    host_.Decoded[kRawName] = kAnsiName;
    host_.Source = Relabelled(ReadSample(kMail), html_charset);
    RenderMail("42", settings_);
    ASSERT_TRUE(messages_.empty()) << messages_.front();
    const auto mess = Result();
    const TMimePart* part = SnippetPart(mess->MessagePart);
    ASSERT_NE(part, nullptr);
    label_ = part->Charset();
    raw_ = part->DecodeTextBody();
    read_ = CharsetConversion(raw_, CharsetOfLabel(label_), UTF_8);
  }

  // The file the src names, opened as this system opens a path read from
  // the page: in UTF-8 on POSIX, through the ANSI code page on Windows.
  std::string OpenSrc() const {
    const std::string path = ReadReferences(Between(read_, "<IMG src=\"", "\""));
    std::string bytes;
    const std::string native =
        platform::FileNamesAreUtf8() ? path : CharsetConversion(path, UTF_8, GetCurCP());
    EXPECT_TRUE(platform::ReadWholeFile(native, bytes)) << "src names no file: " << path;
    return bytes;
  }

  std::string label_;
  std::string raw_;
  std::string read_;
};

TEST_F(SnippetCharsetTest, CaptionAndSrcReadInThePartsCharsetNameThePicture) {
  struct Case {
    bool new_sheet;
    std::string html_charset;
    std::string host_charset;
    std::string label;  // the charset of the part holding the snippet
  };
  const Case cases[] = {
      {false, "utf-8", "ISO-8859-1", "utf-8"},
      {false, "iso-8859-1", "UTF-8", "iso-8859-1"},
      {false, "windows-1252", "UTF-8", "windows-1252"},
      {false, "iso-8859-5", "UTF-8", "iso-8859-5"},
      {false, "us-ascii", "UTF-8", "us-ascii"},
      {true, "utf-8", "UTF-8", "UTF-8"},
      {true, "utf-8", "ISO-8859-1", "ISO-8859-1"},
      {true, "utf-8", "KOI8-R", "KOI8-R"},
      {true, "utf-8", "UTF-7", "UTF-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.new_sheet ? "new part in " : "HTML part in ") + c.label);
    host_.SetSources.clear();
    RenderAndRead(c.new_sheet, c.html_charset, c.host_charset);
    EXPECT_TRUE(SameText(label_, c.label)) << label_;
    EXPECT_EQ(ReadReferences(Between(read_, "\"", "\"")), kUtf8Name);
    EXPECT_EQ(OpenSrc(), ReadSample("pictures/logo.png"));
  }
}

TEST_F(SnippetCharsetTest, WhatThePartsCharsetLacksBecomesAReference) {
  RenderAndRead(true, "utf-8", "ISO-8859-1");
  // é is Latin-1; the euro sign is not.
  EXPECT_NE(raw_.find("\"caf\xE9 &#8364;.png\""), std::string::npos) << raw_;
  RenderAndRead(true, "utf-8", "ISO-8859-5");
  EXPECT_NE(raw_.find("\"caf&#233; &#8364;.png\""), std::string::npos) << raw_;
  RenderAndRead(false, "us-ascii", "UTF-8");
  EXPECT_NE(raw_.find("\"caf&#233; &#8364;.png\""), std::string::npos) << raw_;
  RenderAndRead(true, "utf-8", "UTF-8");
  EXPECT_NE(raw_.find(std::string("\"") + kUtf8Name + "\""), std::string::npos) << raw_;
}

TEST_F(SnippetCharsetTest, AnUnknownLabelKeepsTheSystemsBytes) {
  // A viewer reads GBK, Shift_JIS or an unknown label in its own code page
  // at best: the bytes are not guessed at.
  RenderAndRead(true, "utf-8", "X-UNKNOWN");
  EXPECT_NE(raw_.find(std::string("\"") + kAnsiName + "\""), std::string::npos) << raw_;
}

TEST(SnippetsInCharset, ConvertsRunsAndReferencesTheRest) {
  EXPECT_EQ(WithCharacterReferences("a\xE9\x80<b", CP1252, UTF_8), "a\xC3\xA9\xE2\x82\xAC<b");
  EXPECT_EQ(WithCharacterReferences("a\xE9\x80<b", CP1252, ISO_8859_1), "a\xE9&#8364;<b");
  EXPECT_EQ(WithCharacterReferences("\xE9\xE9", CP1252, ISO_8859_5), "&#233;&#233;");
  // A wide charset gets the references in its own units.
  EXPECT_EQ(WithCharacterReferences("\xE9", CP1252, UCS_2), std::string("\xE9\0", 2));
  EXPECT_EQ(WithCharacterReferences("\x80", CP1252, UTF_7), "+IKw-");
  EXPECT_EQ(WithCharacterReferences("", CP1252, UTF_8), "");
}

// Text whose characters are all ASCII needs no reference in any set: it is
// the plain conversion through UCS-2 into every set, the wide ones and
// UTF-7's "+" included, from every set that reads its bytes so.
TEST(SnippetsInCharset, AsciiTextIsThePlainConversionInEverySet) {
  std::string ascii = "<img src=\"a+b.png\">~\\";
  for (int b = 0; b < 0x80; ++b) ascii.push_back(static_cast<char>(b));
  std::string ascii_units;
  for (const char c : ascii) ascii_units.append({c, '\0'});
  int sources = 0;
  for (int f = 0; f < kMimeCharCount; ++f) {
    const auto from = static_cast<TMimeChar>(f);
    if (CharsetConversion(ascii, from, UCS_2) != ascii_units) continue;
    ++sources;
    for (int t = 0; t < kMimeCharCount; ++t) {
      const auto to = static_cast<TMimeChar>(t);
      EXPECT_EQ(WithCharacterReferences(ascii, from, to), CharsetConversion(ascii_units, UCS_2, to))
          << from << " -> " << to;
    }
  }
  EXPECT_GE(sources, kMimeCharCount - 4);  // all but the wide sets, UTF-7 and ISO-2022-JP
  // ISO-2022-JP reads an escape sequence in ASCII bytes as a switch of sets.
  const std::string kanji = "\x1B$B0!\x1B(B";
  EXPECT_EQ(WithCharacterReferences(kanji, ISO_2022_JP, UTF_8),
            CharsetConversion(kanji, ISO_2022_JP, UTF_8));
}

}  // namespace
}  // namespace quendrix::testing
