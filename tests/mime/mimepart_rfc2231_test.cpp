#include <gtest/gtest.h>

#include <string>

#include "mime/mimepart.h"

namespace quendrix {
namespace {

struct ExtendedCase {
  const char* line;
  const char* name;
  const char* want;  // in CP1252
};

TEST(MimePartRfc2231, ExtendedParametersAreJoinedDecodedAndConverted) {
  const ExtendedCase cases[] = {
      {"attachment; filename*=UTF-8''caf%C3%A9.jpg", "filename", "caf\xE9.jpg"},
      {"attachment; filename*=iso-8859-1'fr'caf%E9.jpg", "filename", "caf\xE9.jpg"},
      {"attachment; FILENAME*=utf-8''a%20b.gif", "filename", "a b.gif"},
      // Continuations, out of order, mixing escaped and plain sections.
      {"attachment; filename*1*=%C3%A9; filename*0*=UTF-8''caf; filename*2=\".jpg\"", "filename",
       "caf\xE9.jpg"},
      {"image/png; name*0=\"long \\\"quoted\\\"\"; name*1=\" name.png\"", "name",
       "long \"quoted\" name.png"},
      {"image/png; name*=UTF-8''x%3By.png; other=\"a;b\"", "name", "x;y.png"},
      // A "%" without two hex digits stays.
      {"attachment; filename*=UTF-8''100%.jpg%4", "filename", "100%.jpg%4"},
      // Not this parameter, or not the extended form.
      {"attachment; filename=\"plain.jpg\"", "filename", ""},
      {"image/png; filename*=UTF-8''f.png", "name", ""},
      {"image/png; name*99999=x", "name", ""},
      // Broken: a section missing, or nothing left once decoded.
      {"attachment; filename*1*=%20b.gif", "filename", ""},
      {"attachment; filename*0*=UTF-8''a; filename*2=\".gif\"", "filename", ""},
      {"attachment; filename*=UTF-8''", "filename", ""},
      {"attachment; filename*=", "filename", ""},
  };
  for (const ExtendedCase& c : cases)
    EXPECT_EQ(GetExtendedParameter(c.line, c.name, CP1252), c.want) << c.line;
}

TEST(MimePartRfc2231, DecodePartHeaderNamesAPartFromTheExtendedForms) {
  struct PartCase {
    const char* type;
    const char* disposition;
    const char* want;
  };
  const PartCase cases[] = {
      {"Content-Type: image/jpeg",
       "Content-Disposition: attachment; filename*=UTF-8''%E2%82%AC%20rate.jpg", "\x80 rate.jpg"},
      {"Content-Type: image/jpeg; name*0*=UTF-8''C%3A%5Cdir%5C; name*1=pic.jpg",
       "Content-Disposition: attachment", "pic.jpg"},
      // The extended form wins over the plain one beside it.
      {"Content-Type: image/jpeg; name=\"fallback.jpg\"; name*=UTF-8''real.jpg",
       "Content-Disposition: attachment", "real.jpg"},
      {"Content-Type: image/jpeg; name=\"type.jpg\"",
       "Content-Disposition: attachment; filename*=UTF-8''disp.jpg", "type.jpg"},
      // A broken extended form gives way to the plain one.
      {"Content-Type: image/jpeg; name*1=\"x.jpg\"; name=\"plain.jpg\"",
       "Content-Disposition: attachment", "plain.jpg"},
      {"Content-Type: image/jpeg",
       "Content-Disposition: attachment; filename*=UTF-8''; filename=\"plain.jpg\"", "plain.jpg"},
  };
  for (const PartCase& c : cases) {
    TMimePart part;
    part.TargetCharset = CP1252;
    part.Headers.Add(c.type);
    part.Headers.Add(c.disposition);
    part.DecodePartHeader();
    EXPECT_EQ(part.FileName, c.want) << c.type << " / " << c.disposition;
  }
}

// Names decode into the target charset, East Asian ones too, and the path
// is cut at a backslash character, never at the trail byte 0x5C of 表 or ソ.
TEST(MimePartRfc2231, EastAsianNamesKeepTrailBackslashes) {
  const struct {
    TMimeChar target;
    const char* type;
    const char* want;
  } cases[] = {
      {CP932, "Content-Type: image/png; name*=UTF-8''%E8%A1%A8%E3%82%BD.png",
       "\x95\x5C\x83\x5C.png"},
      {CP932, "Content-Type: image/png; name=\"=?shift_jis?B?lVyDXA==?=.png\"",
       "\x95\x5C\x83\x5C.png"},
      {CP932, "Content-Type: image/png; name=\"=?utf-8?B?QzpcZGlyXOihqA==?=.png\"", "\x95\x5C.png"},
      {CP936, "Content-Type: image/png; name*=UTF-8''%E8%A1%A8.png", "\xB1\xED.png"},
      {CP950, "Content-Type: image/png; name=\"=?big5?B?s1ylXA==?=.png\"", "\xB3\x5C\xA5\x5C.png"},
      // Read as 8-bit text the same bytes end a folder name.
      {CP1252, "Content-Type: image/png; name=\"=?windows-1252?B?lVyDXA==?=.png\"", ".png"},
  };
  for (const auto& c : cases) {
    TMimePart part;
    part.TargetCharset = c.target;
    part.Headers.Add(c.type);
    part.Headers.Add("Content-Disposition: attachment");
    part.DecodePartHeader();
    EXPECT_EQ(part.FileName, c.want) << c.type;
  }
}

}  // namespace
}  // namespace quendrix
