/*
 * Pins the edge behaviour of the string helpers with tables of inputs and expected results, each
 * walked by one loop that prints the input when a check fails. Helpers that consume their argument
 * are checked twice, for the field returned and for the text left behind, since callers loop on
 * that remainder. Positions follow two conventions: the RPos functions count from 1 and give 0 for
 * no match, while IndexByBegin counts from 0 and gives -1.
 */
#include "util/strutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix {
namespace {

using testing::PrintToString;

// gtest prints a std::string in quotes with unprintable bytes escaped, so a failing case full of
// tabs, NULs or 8-bit bytes stays readable in the log.
std::string Quoted(std::string_view s) {
  return PrintToString(std::string(s));
}

TEST(StrUtilTrim, RemovesEveryByteUpTo32AtBothEndsOnly) {
  struct Case {
    std::string input, both, left, right;
  };
  // The NUL case passes its length of 3, because a std::string built from a plain literal would
  // end at the first NUL and be empty. The \xff case needs an unsigned comparison: as a signed
  // char that byte is -1, which would count as below 32 and be trimmed.
  const Case cases[] = {
      {"", "", "", ""},
      {"a", "a", "a", "a"},
      {" \t\r\na b\x01\x1f ", "a b", "a b\x01\x1f ", " \t\r\na b"},
      {std::string("\0x\0", 3), "x", std::string("x\0", 2), std::string("\0x", 2)},
      {"   ", "", "", ""},
      {"\x7f \xff", "\x7f \xff", "\x7f \xff", "\x7f \xff"},  // DEL and 8-bit bytes stay
      {"!a!", "!a!", "!a!", "!a!"},                          // 33 is not trimmed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(c.input), c.both) << Quoted(c.input);
    EXPECT_EQ(TrimView(c.input), c.both) << Quoted(c.input);
    EXPECT_EQ(TrimLeft(c.input), c.left) << Quoted(c.input);
    EXPECT_EQ(TrimRight(c.input), c.right) << Quoted(c.input);
  }
}

TEST(StrUtilCase, FoldsAsciiLettersOnly) {
  // The last four characters sit right beside the letter ranges: { follows z, ` precedes a, @
  // precedes A and [ follows Z. A range check that is off by one would change one of them.
  EXPECT_EQ(UpperCase("aZ09 \xe9\xc9{`@["), "AZ09 \xe9\xc9{`@[");
  EXPECT_EQ(LowerCase("Az09 \xe9\xc9{`@["), "az09 \xe9\xc9{`@[");
  EXPECT_TRUE(SameText("Content-TYPE", "content-type"));
  // These two bytes differ only by 0x20, just like the two cases of an ASCII letter, so comparing
  // with that bit masked out would wrongly match them.
  EXPECT_FALSE(SameText("\xe9", "\xc9"));  // no Latin-1 folding
  EXPECT_FALSE(SameText("ab", "abc"));
  EXPECT_FALSE(SameText("@", "`"));  // 0x40 and 0x60 differ only by the case bit
  EXPECT_TRUE(StartsWithText("Content-Type: x", "CONTENT-type"));
  EXPECT_TRUE(StartsWithText("abc", ""));
  EXPECT_FALSE(StartsWithText("ab", "abc"));
}

TEST(StrUtilSeparate, SplitsAtFirstDelimiterAndTrims) {
  struct Case {
    std::string value, delimiter, left, right;
  };
  // A missing delimiter can't be told from the results: " a b " gives "a b" on both sides, exactly
  // as "a b:a b" would. A caller that needs to know has to look for the delimiter itself.
  const Case cases[] = {
      {" a : b ", ":", "a", "b"},
      {" a b ", ":", "a b", "a b"},  // missing: both give the trimmed whole
      {"a:b:c", ":", "a", "b:c"},
      {":b", ":", "", "b"},
      {"a:", ":", "a", ""},
      {"a<>b<>c", "<>", "a", "b<>c"},  // several bytes: right starts after the last one
      {" a ", "", "a", "a"},           // an empty delimiter is never found
      {"", ":", "", ""},
      {"x\r\n", "x", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SeparateLeft(c.value, c.delimiter), c.left) << Quoted(c.value);
    EXPECT_EQ(SeparateRight(c.value, c.delimiter), c.right) << Quoted(c.value);
  }
}

TEST(StrUtilGetParameter, FindsNameAnywhereAndUnquotes) {
  struct Case {
    std::string value, parameter, expected;
  };
  // The name is plain text to search for, "=" included, which is why "name=" matches inside
  // "filename=". The value is cut at the next ";" before quotes are considered, so name="a;b.gif"
  // is reduced to "a with no closing quote, then unquoted to a. That case also shows that the
  // one-character limit is not applied to the returned text.
  const Case cases[] = {
      {"text/plain; charset=\"iso-8859-2\"", "CHARSET=", "iso-8859-2"},
      {"attachment; filename=\"a.jpg\"", "name=", "a.jpg"},  // no word boundary
      {"x; charset=a", "charset=", ""},                      // one character counts as absent
      {"x; a=bb; c=d", "a=", "bb"},
      {"multipart/mixed; boundary=xyz ; charset=a", "boundary=", "xyz"},  // blanks before ";"
      {"x; name=\"a;b.gif\"", "name=", "a"},  // cut before unquoting: unclosed
      {"x; charset=", "charset=", ""},
      {"x; charset=  us-ascii  ", "charset=", "us-ascii"},
      {"x; Boundary=\"=_a\"\"b\"", "boundary=", "=_a\"b"},
      {"x; boundary=\"\"", "boundary=", "\"\""},  // empty quoted text comes back as is
      {"multipart/mixed", "boundary=", ""},
      {"x; name=abc", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetParameter(c.value, c.parameter), c.expected)
        << Quoted(c.value) << " " << c.parameter;
  }
}

TEST(StrUtilIndexByBegin, MatchesLineStartIgnoringAsciiCase) {
  TLineList list;
  list.Add(" Content-Type: text/plain");
  list.Add("X-Mailer: a");
  list.Add("Content-Type: text/plain");
  list.Add("content-type: text/html");
  // Entry 0 has the same text after a blank, but matching starts at the first byte, so it is
  // passed over. Of entries 2 and 3, which both match, the first wins.
  EXPECT_EQ(IndexByBegin("content-type", list), 2);
  EXPECT_EQ(IndexByBegin("X-MAILER:", list), 1);
  // An empty search text finds nothing here, although StartsWithText accepts an empty prefix.
  EXPECT_EQ(IndexByBegin("", list), -1);
  EXPECT_EQ(IndexByBegin("Subject", list), -1);
  EXPECT_EQ(IndexByBegin("a", TLineList()), -1);
}

TEST(StrUtilAddress, SplitsMailboxAndDisplayName) {
  struct Case {
    std::string value, addr, desc;
  };
  // Without "<" the whole trimmed value is the address, comment in parentheses included. For the
  // description a leading quoted text goes first and ends at the next quote, even one after a
  // backslash: " a \"b\" " yields the text up to that backslash, then trimmed. If the quote is
  // never closed, the description runs to the end and takes <jd> with it, while the address is
  // still found.
  const Case cases[] = {
      {"John <jd>", "jd", "John"},
      {"jd (John)", "jd (John)", "John"},
      {"\"Doe, John\" <jd>", "jd", "Doe, John"},
      {"John Doe <jd>", "jd", "John Doe"},
      {"<jd>", "jd", ""},
      {"jd", "jd", ""},
      {"  jd@x.org  ", "jd@x.org", ""},
      {"\"unclosed <jd>", "jd", "unclosed <jd>"},
      {"jd (unclosed", "jd (unclosed", "unclosed"},
      {"John <jd", "jd", "John"},
      {"\" a \\\"b\\\" \" <jd>", "jd", "a \\"},  // no unescaping
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetEmailAddr(c.value), c.addr) << Quoted(c.value);
    EXPECT_EQ(GetEmailDesc(c.value), c.desc) << Quoted(c.value);
  }
}

TEST(StrUtilBinary, WritesAndReadsBinaryDigits) {
  struct Case {
    int32_t value;
    uint8_t digits;
    std::string bin;
  };
  // The digit count is a minimum width: 5 with 8 digits is padded to 00000101, but with 2 digits
  // it still comes out as 101. Zero with no width gives one digit, not an empty string.
  const Case cases[] = {
      {5, 8, "00000101"},   {5, 2, "101"},       {0, 0, "0"},
      {0, 3, "000"},        {1, 1, "1"},         {0x7FFFFFFF, 0, std::string(31, '1')},
      {255, 6, "11111111"}, {0x3F, 6, "111111"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToBin(c.value, c.digits), c.bin) << c.value;
    EXPECT_EQ(BinToInt(c.bin), c.value) << c.bin;
  }
  EXPECT_EQ(IntToBin(-1, 0), std::string(32, '1'));
  // Reading stops at the first character that is not a binary digit, so "10x1" is read as "10",
  // which is 2, and "2" gives 0.
  EXPECT_EQ(BinToInt("10x1"), 2);
  EXPECT_EQ(BinToInt(""), 0);
  EXPECT_EQ(BinToInt("2"), 0);
  // Only the low 32 bits of the 40 survive, all of them set, which is -1. Signed overflow is
  // undefined in C++, so the value can't simply be accumulated in an int32_t.
  EXPECT_EQ(BinToInt(std::string(40, '1')), -1);  // wraps instead of overflowing
}

TEST(StrUtilReplaceString, ReplacesEveryOccurrenceOnce) {
  struct Case {
    std::string value, search, replace, expected;
  };
  // Matches are taken from the left and don't overlap: in "aaa" the first two bytes become b and
  // the last a stays, giving "ba" rather than "ab".
  const Case cases[] = {
      {"aaa", "aa", "b", "ba"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},
      {"abc", "x", "y", "abc"},
      {"a.b.c", ".", "", "abc"},
      {"a.b", ".", "...", "a...b"},  // inserted text is not searched again
      {"GMT+GMT", "GMT", "+0000", "+0000++0000"},
      {"Abc", "a", "x", "Abc"},  // case-sensitive
      {"xx", "xx", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceString(c.value, c.search, c.replace), c.expected) << Quoted(c.value);
  }
}

TEST(StrUtilReplaceString, LargeInputStaysExact) {
  std::string value;
  for (int i = 0; i < 100000; ++i) value += "ab";
  const std::string out = ReplaceString(value, "a", "xyz");
  // The 200000 input bytes hold 100000 matches, each growing by two bytes, hence 400000.
  EXPECT_EQ(out.size(), 400000u);
  EXPECT_EQ(out.substr(0, 8), "xyzbxyzb");
}

TEST(StrUtilRPos, FindsRightMostOccurrenceEndingByFrom) {
  struct Case {
    std::string sub, value;
    int32_t from, expected;
  };
  // The limit is where a match may end, not where it may start. In "banana", "an" covers positions
  // 2-3 and 4-5, so a limit of 4 rules out the second and gives 2, while 5 allows it and gives 4.
  // An empty search text gives the limit plus one.
  const Case cases[] = {
      {"an", "banana", 4, 2}, {"an", "banana", 5, 4}, {"an", "banana", 3, 2},
      {"an", "banana", 2, 0}, {"x", "abc", 0, 0},     {"a", "banana", 6, 6},
      {"", "abc", 2, 3},      {"", "abc", 0, 1},      {"a", "abc", -5, 0},
      {"c", "abc", 100, 3},  // beyond the end: taken as the end
      {"abcd", "abc", 3, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RPosEx(c.sub, c.value, c.from), c.expected) << c.sub << " in " << c.value;
  }
  EXPECT_EQ(RPos("a", "banana"), 6);
  EXPECT_EQ(RPos("ban", "banana"), 1);
  EXPECT_EQ(RPos("x", "banana"), 0);
  EXPECT_EQ(RPos("a", ""), 0);
}

TEST(StrUtilFetch, ConsumesFirstField) {
  struct Case {
    std::string value, delimiter, field, rest;
  };
  const Case cases[] = {
      {"a;b", ";", "a", "b"},
      {"b", ";", "b", ""},
      {"  b ", ";", "b", "b"},  // trimmed value stays for a second call
      {" a ; b ; c", ";", "a", "b ; c"},
      {";b", ";", "", "b"},
      {"a;", ";", "a", ""},
      {"", ";", "", ""},
      {"12 Jan 2001", " ", "12", "Jan 2001"},
  };
  for (const auto& c : cases) {
    std::string value = c.value;
    EXPECT_EQ(Fetch(value, c.delimiter), c.field) << Quoted(c.value);
    EXPECT_EQ(value, c.rest) << Quoted(c.value);
  }
  // When trimming alone changed the value, the first call leaves "b" in place, so the same field
  // comes back once more before the value is empty. A loop that runs until the value is empty must
  // expect this repeat.
  std::string value = "  b ";
  Fetch(value, ";");
  EXPECT_EQ(Fetch(value, ";"), "b");
  EXPECT_EQ(value, "");
}

TEST(StrUtilFetchEx, SkipsDelimitersInsideQuotation) {
  struct Case {
    std::string value, delimiter, quotation, field, rest;
  };
  // Unlike Fetch, the remainder keeps its blanks (" x"), and a value without a delimiter is
  // emptied at once even if it had blanks around it. Quotes stay in the returned field, doubled
  // ones too; removing them is left to the caller.
  const Case cases[] = {
      {"\"Doe, J\" <jd>, x", ",", "\"", "\"Doe, J\" <jd>", " x"},
      {"a,b,c", ",", "\"", "a", "b,c"},
      {" a ", ",", "\"", "a", ""},
      {"\"a,b", ",", "\"", "\"a,b", ""},  // unclosed quotation runs to the end
      {"\"a\"\"b\",c", ",", "\"", "\"a\"\"b\"", "c"},
      {"a,\"b,c\"", ",", "\"", "a", "\"b,c\""},
      {"\"a,b\",c", ",", "", "\"a", "b\",c"},  // empty quotation quotes nothing
      {"a,b", "", "\"", "a,b", ""},            // empty delimiter takes everything
      {"a::b", "::", "\"", "a", "b"},
      {",", ",", "\"", "", ""},
      {"", ",", "\"", "", ""},
  };
  for (const auto& c : cases) {
    std::string value = c.value;
    EXPECT_EQ(FetchEx(value, c.delimiter, c.quotation), c.field) << Quoted(c.value);
    EXPECT_EQ(value, c.rest) << Quoted(c.value);
    // The view overload must split identically, but it moves the view along instead of changing
    // the string, so c.value has to outlive it.
    std::string_view view = c.value;
    EXPECT_EQ(FetchEx(view, c.delimiter, c.quotation), c.field) << Quoted(c.value);
    EXPECT_EQ(view, c.rest) << Quoted(c.value);
  }
}

TEST(StrUtilFetchEx, SplitsLongQuotedList) {
  std::string list;
  for (int i = 0; i < 2000; ++i) list += "\"x, y\" <a@b>,";
  std::string value = list;
  int fields = 0;
  // The list ends with a comma, so the last call leaves nothing and no empty field 2001 follows.
  // Splitting at the quoted commas as well would give 4000 fields.
  while (!value.empty()) {
    EXPECT_EQ(FetchEx(value, ",", "\""), "\"x, y\" <a@b>");
    ++fields;
  }
  EXPECT_EQ(fields, 2000);
}

TEST(StrUtilStringsTrim, DropsTrailingEmptyLinesOnly) {
  struct Case {
    std::vector<std::string> lines, expected;
  };
  // The list of nothing but empty lines and the list with no lines both have to end at a count of
  // zero.
  const Case cases[] = {
      {{"", "a", "", ""}, {"", "a"}},
      {{"a", " "}, {"a", " "}},  // a line of blanks is not empty
      {{"", ""}, {}},
      {{}, {}},
      {{"a", "", "b"}, {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    TLineList list;
    for (const auto& line : c.lines) list.Add(line);
    StringsTrim(list);
    EXPECT_EQ(list.Lines(), c.expected);
  }
}

TEST(StrUtilUnquoteStr, ExtractsQuotedTextAndReducesDoubledQuotes) {
  struct Case {
    std::string value;
    char quote;
    std::string expected;
  };
  // The quote must be the very first byte, and text after the closing quote is dropped, as the c
  // in 'a''b'c. When nothing would be extracted, the value comes back unchanged, quotes included.
  // In 'a'' the last two quotes read as one doubled quote, which leaves the quotation unclosed and
  // gives a'.
  const Case cases[] = {
      {"'a''b'c", '\'', "a'b"},
      {"abc", '\'', "abc"},
      {"''", '\'', "''"},
      {"''c", '\'', "''c"},
      {"", '\'', ""},
      {"\"a b\"", '"', "a b"},
      {"\"''\"", '\'', "\"''\""},
      {"''''", '\'', "'"},
      {"'unclosed", '\'', "unclosed"},  // an unclosed quotation keeps the rest
      {"'a''", '\'', "a'"},
      {"'", '\'', "'"},
      {" 'a'", '\'', " 'a'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnquoteStr(c.value, c.quote), c.expected) << Quoted(c.value);
  }
}

}  // namespace
}  // namespace quendrix
