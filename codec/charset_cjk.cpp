// The East Asian sets: reading them character by character, and writing
// 16-bit characters in them through an index built from the tables.
#include "codec/charset_cjk.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/cjk_tables.h"

namespace quendrix {

namespace {

using cjk::kNoCharacter;
using cjk::TDoubleByteTable;
using cjk::TEncodeOverride;

constexpr char kEsc = 0x1B;

std::uint8_t ByteAt(std::string_view text, std::size_t at) {
  return static_cast<std::uint8_t>(text[at]);
}

bool InRange(std::uint8_t b, std::uint8_t first, std::uint8_t last) {
  return b >= first && b <= last;
}

const TDoubleByteTable& TableOf(TMimeChar charset) {
  switch (charset) {
    case CP932:
      return cjk::kCp932;
    case CP936:
      return cjk::kGbk;
    case CP950:
      return cjk::kBig5;
    case CP949:
      return cjk::kUhc;
    default:
      return cjk::kEucJp;
  }
}

// GB2312 and KS C 5601 in ISO-2022-JP-2 are read through GBK and UHC, which
// hold them but for these values.
char16_t Gb2312Pair(std::uint8_t first, std::uint8_t second) {
  if (first == 0x21 && second == 0x24) return 0x30FB;  // GBK: U+00B7
  if (first == 0x21 && second == 0x2A) return 0x2015;  // GBK: U+2014
  return cjk::kGbk.Pair(first | 0x80, second | 0x80);
}
char16_t Ksc5601Pair(std::uint8_t first, std::uint8_t second) {
  if (first == 0x22 && second == 0x68) return 0x327E;  // added in 2002; not in UHC
  return cjk::kUhc.Pair(first | 0x80, second | 0x80);
}

}  // namespace

bool IsMultiByteCharset(TMimeChar value) {
  return value >= CP932 && value <= CP949;
}

TMultiByteReader::TMultiByteReader(std::string_view text, TMimeChar charset)
    : text_(text), charset_(charset) {}

bool TMultiByteReader::Next(TMultiByteChar& out) {
  if (at_ >= text_.size()) return false;
  if (charset_ == ISO_2022_JP) return NextIso2022(out);
  out = TMultiByteChar{};
  out.At = at_;
  const std::size_t left = text_.size() - at_;
  const std::uint8_t b = ByteAt(text_, at_);
  const auto next = [&](std::size_t k) { return ByteAt(text_, at_ + k); };
  const TDoubleByteTable& table = TableOf(charset_);
  out.Size = 1;
  if (b < 0x80) {
    out.Value = b;
    out.Ascii = true;
  } else if (charset_ == EUC_JP && b == 0x8E && left >= 2 && InRange(next(1), 0xA1, 0xFE)) {
    out.Size = 2;
    out.Value = next(1) <= 0xDF ? static_cast<char16_t>(0xFF61 + next(1) - 0xA1) : kNoCharacter;
  } else if (charset_ == EUC_JP && b == 0x8F && left >= 3 && InRange(next(1), 0xA1, 0xFE) &&
             InRange(next(2), 0xA1, 0xFE)) {
    out.Size = 3;
    out.Value = cjk::kJis0212.Pair(next(1), next(2));
  } else if (charset_ == CP936 && left >= 4 && InRange(next(1), 0x30, 0x39) &&
             InRange(next(2), 0x81, 0xFE) && InRange(next(3), 0x30, 0x39)) {
    // A four-byte form of GB18030: one character GBK lacks.
    out.Size = 4;
    out.Value = kNoCharacter;
  } else if (table.IsLead(b) && left >= 2 && table.IsTrail(next(1))) {
    out.Size = 2;
    out.Value = table.Pair(b, next(1));
  } else {
    out.Value = table.Single(b);
  }
  at_ += out.Size;
  return true;
}

// The length of the designation at text_[at] (an ESC), which is carried
// out; 0 for an escape sequence that is none of those read here.
std::size_t TMultiByteReader::Designation(std::size_t at) {
  struct TForm {
    std::string_view Bytes;  // after the ESC
    TSet Set;
  };
  static constexpr TForm kG0[] = {
      {"(B", TSet::kAscii},
      {"(J", TSet::kRoman},
      {"(I", TSet::kKatakana},
      {"$@", TSet::kJis0208},
      {"$B", TSet::kJis0208},
      {"$A", TSet::kGb2312},
      {"$(C", TSet::kKsc5601},
      {"$(D", TSet::kJis0212},
      // JIS X 0208 in the long form, and JIS X 0213 plane 1, which holds it.
      {"$(@", TSet::kJis0208Other},
      {"$(B", TSet::kJis0208Other},
      {"$(O", TSet::kJis0208Other},
      {"$(Q", TSet::kJis0208Other},
  };
  const std::string_view rest = text_.substr(at + 1, 3);
  for (const TForm& form : kG0) {
    if (!rest.starts_with(form.Bytes)) continue;
    g0_ = form.Set;
    past_line_ = false;
    return form.Bytes.size() + 1;
  }
  if (rest.size() == 3 && rest.starts_with("$(") &&
      InRange(static_cast<std::uint8_t>(rest[2]), 0x40, 0x7E)) {
    g0_ = TSet::kUnknownDouble;
    past_line_ = false;
    return 4;
  }
  if (rest.starts_with(".A") || rest.starts_with(".F")) {
    g2_ = rest[1] == 'A' ? &CharISO_8859_1 : &CharISO_8859_7;
    return 3;
  }
  // Announces the 1990 edition of JIS X 0208; switches nothing.
  return rest.starts_with("&@") ? 3 : 0;
}

bool TMultiByteReader::NextIso2022(TMultiByteChar& out) {
  out = TMultiByteChar{};
  out.At = at_;
  out.Size = 1;
  const std::uint8_t b = ByteAt(text_, at_);
  const bool has_next = at_ + 1 < text_.size();
  const std::uint8_t b1 = has_next ? ByteAt(text_, at_ + 1) : 0;
  if (b == kEsc) {
    if (const std::size_t size = Designation(at_); size != 0) {
      out.Size = size;
      out.Value = TMultiByteChar::kSwitch;
    } else if (b1 == 'N' && g2_ != nullptr && at_ + 2 < text_.size() &&
               InRange(ByteAt(text_, at_ + 2), 0x20, 0x7F)) {
      out.Size = 3;  // one character of the 96-character set in G2
      out.Value = (*g2_)[(ByteAt(text_, at_ + 2) | 0x80) - 0x80];
      out.Agreed = false;
    } else {
      out.Value = b;
      out.Ascii = true;
    }
  } else if (b == '\r' || b == '\n') {
    // RFC 1554 section 3: the next line starts in the set switched to
    // before the line ended; only G2 is cleared.
    g2_ = nullptr;
    past_line_ = g0_ != TSet::kAscii;
    out.Value = b;
    out.Ascii = true;
  } else if (b < 0x21 || b == 0x7F) {
    // Control bytes and the blank are themselves in every set.
    out.Value = b;
    out.Ascii = true;
  } else if (b >= 0x80) {
    out.Value = kNoCharacter;
  } else if (g0_ == TSet::kAscii || g0_ == TSet::kRoman) {
    out.Value = b;
    if (g0_ == TSet::kRoman && b == 0x5C) out.Value = 0x00A5;
    if (g0_ == TSet::kRoman && b == 0x7E) out.Value = 0x203E;
    out.Ascii = out.Value == b;
  } else if (g0_ == TSet::kKatakana) {
    out.Value = b <= 0x5F ? static_cast<char16_t>(0xFF61 + b - 0x21) : kNoCharacter;
    out.Agreed = !past_line_;
  } else {
    out.Agreed = g0_ == TSet::kJis0208 && !past_line_;
    out.Value = kNoCharacter;
    if (has_next && InRange(b1, 0x21, 0x7E)) {
      out.Size = 2;
      switch (g0_) {
        case TSet::kJis0208:
        case TSet::kJis0208Other:
          out.Value = cjk::kEucJp.Pair(b | 0x80, b1 | 0x80);
          break;
        case TSet::kJis0212:
          out.Value = cjk::kJis0212.Pair(b | 0x80, b1 | 0x80);
          break;
        case TSet::kGb2312:
          out.Value = Gb2312Pair(b, b1);
          break;
        case TSet::kKsc5601:
          out.Value = Ksc5601Pair(b, b1);
          break;
        default:
          break;
      }
    }
  }
  at_ += out.Size;
  return true;
}

std::size_t FindLastAsciiOf(std::string_view text, std::string_view set, TMimeChar charset) {
  if (!IsMultiByteCharset(charset)) return text.find_last_of(set);
  std::size_t found = std::string_view::npos;
  TMultiByteReader reader(text, charset);
  TMultiByteChar c;
  while (reader.Next(c))
    if (c.Ascii && set.find(static_cast<char>(c.Value)) != std::string_view::npos) found = c.At;
  return found;
}

namespace cjk {

namespace {

// Unicode -> code of one set, sorted by Unicode value.
struct TIndexEntry {
  char16_t Unicode;
  std::uint32_t Code;
};

class TEncodeIndex {
 public:
  void Add(const TDoubleByteTable& table, std::uint32_t prefix) {
    if (prefix == 0) {
      for (std::uint32_t b = 0x80; b <= 0xFF; ++b)
        if (const char16_t value = table.Single(static_cast<std::uint8_t>(b));
            value != kNoCharacter)
          entries_.push_back({value, b});
    }
    for (std::uint32_t lead = 0; lead <= 0xFF; ++lead) {
      for (std::uint32_t trail = 0; trail <= 0xFF; ++trail) {
        const char16_t value =
            table.Pair(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
        if (value != kNoCharacter) entries_.push_back({value, prefix << 16 | lead << 8 | trail});
      }
    }
  }
  void Add(char16_t unicode, std::uint32_t code) { entries_.push_back({unicode, code}); }

  // Keeps the lowest code of each character, then lets the overrides
  // change, add or (code 0) remove characters.
  void Finish(std::span<const TEncodeOverride> overrides) {
    const auto by_value_then_code = [](const TIndexEntry& a, const TIndexEntry& b) {
      return a.Unicode != b.Unicode ? a.Unicode < b.Unicode : a.Code < b.Code;
    };
    std::sort(entries_.begin(), entries_.end(), by_value_then_code);
    const auto same_value = [](const TIndexEntry& a, const TIndexEntry& b) {
      return a.Unicode == b.Unicode;
    };
    entries_.erase(std::unique(entries_.begin(), entries_.end(), same_value), entries_.end());
    for (const TEncodeOverride& entry : overrides) {
      const auto found = Lower(entry.Unicode);
      if (found != entries_.end() && found->Unicode == entry.Unicode)
        found->Code = entry.Code;
      else
        entries_.insert(found, {entry.Unicode, entry.Code});
    }
    std::erase_if(entries_, [](const TIndexEntry& entry) { return entry.Code == 0; });
  }

  // The code of a character, 0 when the set lacks it.
  std::uint32_t Find(char16_t unicode) const {
    const auto found = std::lower_bound(
        entries_.begin(), entries_.end(), unicode,
        [](const TIndexEntry& entry, char16_t key) { return entry.Unicode < key; });
    return found != entries_.end() && found->Unicode == unicode ? found->Code : 0;
  }

 private:
  std::vector<TIndexEntry>::iterator Lower(char16_t unicode) {
    return std::lower_bound(
        entries_.begin(), entries_.end(), unicode,
        [](const TIndexEntry& entry, char16_t key) { return entry.Unicode < key; });
  }

  std::vector<TIndexEntry> entries_;
};

// Characters that code page 932 maps otherwise than JIS X 0208 does,
// written as the JIS X 0208 character they stand for in EUC-JP and
// ISO-2022-JP, as Windows does: Japanese text read as CP932 comes back.
// They win over a place of their own in JIS X 0212 (the fullwidth tilde
// has one, 8F A2 B7), which few readers know.
constexpr TEncodeOverride kFromCp932[] = {
    {0xFF5E, 0xA1C1},  // fullwidth tilde: wave dash
    {0x2225, 0xA1C2},  // parallel to: double vertical line
    {0xFF0D, 0xA1DD},  // fullwidth hyphen-minus: minus sign
    {0xFFE0, 0xA1F1},  // fullwidth cent sign
    {0xFFE1, 0xA1F2},  // fullwidth pound sign
    {0xFFE2, 0xA2CC},  // fullwidth not sign
};

TEncodeIndex BuildIndex(TMimeChar charset) {
  TEncodeIndex index;
  if (charset != EUC_JP) {
    const TDoubleByteTable& table = TableOf(charset);
    index.Add(table, 0);
    index.Finish(table.Overrides);
    return index;
  }
  index.Add(kEucJp, 0);
  for (char16_t n = 0; n < 63; ++n) index.Add(static_cast<char16_t>(0xFF61 + n), 0x8EA1u + n);
  index.Add(kJis0212, 0x8F);
  index.Finish(kEucJp.Overrides);
  index.Finish(kFromCp932);
  return index;
}

// Built on first use; ISO-2022-JP writes with the index of EUC-JP.
const TEncodeIndex& IndexOf(TMimeChar charset) {
  switch (charset) {
    case CP932: {
      static const TEncodeIndex cp932 = BuildIndex(CP932);
      return cp932;
    }
    case CP936: {
      static const TEncodeIndex gbk = BuildIndex(CP936);
      return gbk;
    }
    case CP950: {
      static const TEncodeIndex big5 = BuildIndex(CP950);
      return big5;
    }
    case CP949: {
      static const TEncodeIndex uhc = BuildIndex(CP949);
      return uhc;
    }
    default: {
      static const TEncodeIndex euc_jp = BuildIndex(EUC_JP);
      return euc_jp;
    }
  }
}

void AppendCode(std::string& out, std::uint32_t code) {
  if (code > 0xFFFF) out.push_back(static_cast<char>(code >> 16));
  if (code > 0xFF) out.push_back(static_cast<char>((code >> 8) & 0xFF));
  out.push_back(static_cast<char>(code & 0xFF));
}

// Plain ISO-2022-JP: ASCII, JIS-Roman for the yen sign and the overline,
// JIS X 0208 for the rest. A character is written in the set in use when
// that set holds it; a line break and the end go back to ASCII.
// The JIS X 0208 code of a character as EUC-JP writes it, 0 when it has none
// there (EUC-JP may hold it in JIS X 0212 or as half-width katakana).
std::uint32_t JisCode(const TEncodeIndex& euc_jp, char16_t c) {
  const std::uint32_t code = euc_jp.Find(c);
  return code >= 0xA1A1 && code <= 0xFEFE ? code : 0;
}

std::string EncodeIso2022Jp(std::u16string_view chars) {
  enum class TMode { kAscii, kRoman, kJis0208 };
  const TEncodeIndex& index = IndexOf(EUC_JP);
  std::string out;
  out.reserve(chars.size() * 2);
  TMode mode = TMode::kAscii;
  const auto use = [&](TMode wanted) {
    if (mode == wanted) return;
    mode = wanted;
    out += wanted == TMode::kAscii ? "\x1B(B" : wanted == TMode::kRoman ? "\x1B(J" : "\x1B$B";
  };
  const auto ascii = [&](char16_t c) {
    // JIS-Roman is written for graphic characters only: blanks, controls and
    // line breaks go back to ASCII.
    const bool roman_holds = c >= 0x21 && c < 0x7F && c != 0x5C && c != 0x7E;
    if (mode != TMode::kRoman || !roman_holds) use(TMode::kAscii);
    out.push_back(static_cast<char>(c));
  };
  for (const char16_t c : chars) {
    if (c < 0x80) {
      ascii(c);
    } else if (c == 0x00A5 || c == 0x203E) {
      use(TMode::kRoman);
      out.push_back(c == 0x00A5 ? '\x5C' : '\x7E');
    } else if (const std::uint32_t code = JisCode(index, c); code != 0) {
      use(TMode::kJis0208);
      out.push_back(static_cast<char>((code >> 8) & 0x7F));
      out.push_back(static_cast<char>(code & 0x7F));
    } else {
      ascii('_');
    }
  }
  use(TMode::kAscii);
  return out;
}

}  // namespace

std::u16string DecodeText(std::string_view text, TMimeChar charset) {
  std::u16string chars;
  chars.reserve(text.size());
  TMultiByteReader reader(text, charset);
  TMultiByteChar c;
  while (reader.Next(c))
    if (c.Value != TMultiByteChar::kSwitch) chars.push_back(c.Value);
  return chars;
}

std::string EncodeText(std::u16string_view chars, TMimeChar charset) {
  if (charset == ISO_2022_JP) return EncodeIso2022Jp(chars);
  const TEncodeIndex& index = IndexOf(charset);
  std::string out;
  out.reserve(chars.size() * 2);
  for (const char16_t c : chars) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (const std::uint32_t code = index.Find(c); code != 0) {
      AppendCode(out, code);
    } else {
      out.push_back('_');
    }
  }
  return out;
}

}  // namespace cjk
}  // namespace quendrix
