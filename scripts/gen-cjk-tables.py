#!/usr/bin/env python3
"""Writes codec/cjk_table_*.cpp, the East Asian character sets of the mail
library, from glibc's iconv (called through ctypes; Python's own codecs map
many characters otherwise and are not used).

Run once on Debian and check the output in:

    python3 scripts/gen-cjk-tables.py codec

Each table holds, for every double-byte code of its set, the Unicode value
iconv decodes it to (U+FFFD where iconv has none), the value of every byte
that stands alone, and the few characters whose encoding is not the lowest
code that decodes to them (iconv's choice among duplicates, and its one-way
mappings such as U+00A5 to 0x5C in CP932). Before writing, the script
checks that this rule gives iconv's encoding for every character of the
Basic Multilingual Plane; tests/codec/cjk_iconv_test.cpp checks the
compiled tables against iconv again, both ways.
"""

import ctypes
import os
import sys
import unicodedata

NONE = 0xFFFD

libc = ctypes.CDLL("libc.so.6", use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [
    ctypes.c_void_p,
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.POINTER(ctypes.c_size_t),
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.POINTER(ctypes.c_size_t),
]
FAILED = ctypes.c_size_t(-1).value


class Converter:
    """One iconv descriptor; each call converts a whole text from the
    initial state and returns the bytes, or None when iconv refuses."""

    def __init__(self, to_code, from_code):
        self.cd = libc.iconv_open(to_code.encode(), from_code.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            sys.exit(f"iconv has no {from_code} -> {to_code}")

    def __call__(self, data):
        libc.iconv(self.cd, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        target = ctypes.create_string_buffer(64)
        in_ptr = ctypes.c_char_p(ctypes.addressof(source))
        in_left = ctypes.c_size_t(len(data))
        out_ptr = ctypes.c_char_p(ctypes.addressof(target))
        out_left = ctypes.c_size_t(64)
        if libc.iconv(self.cd, ctypes.byref(in_ptr), ctypes.byref(in_left),
                      ctypes.byref(out_ptr), ctypes.byref(out_left)) == FAILED:
            return None
        if libc.iconv(self.cd, None, None, ctypes.byref(out_ptr),
                      ctypes.byref(out_left)) == FAILED:
            return None
        return target.raw[:64 - out_left.value]


def decoder(charset):
    """bytes -> the one Unicode value iconv gives, or None."""
    convert = Converter("UCS-4LE", charset)

    def decode(data):
        out = convert(data)
        if out is None or len(out) != 4:
            return None
        return int.from_bytes(out, "little")

    return decode


def encoder(charset):
    """Unicode value -> the code (bytes read as a big-endian number), or None."""
    convert = Converter(charset, "UCS-4LE")

    def encode(value):
        out = convert(value.to_bytes(4, "little"))
        return int.from_bytes(out, "big") if out else None

    return encode


def byte_ranges(*ranges):
    return [b for first, last in ranges for b in range(first, last + 1)]


class Table:
    """A double-byte set as the C++ side lays it out."""

    def __init__(self, name, comment, leads, trails):
        self.name = name
        self.comment = comment
        self.leads = leads
        self.trails = trails
        self.singles = [NONE] * 128
        self.rows = {}  # lead byte -> list of values, one per trail byte
        self.overrides = []

    def fill(self, decode, prefix=b"", singles=True):
        if singles:
            for b in range(0x80, 0x100):
                if b not in self.leads:
                    value = decode(bytes([b]))
                    self.singles[b - 0x80] = NONE if value is None else value
        for lead in self.leads:
            row = []
            for trail in self.trails:
                value = decode(prefix + bytes([lead, trail]))
                if value == NONE:
                    sys.exit(f"{self.name}: a code decodes to U+FFFD")
                row.append(NONE if value is None else value)
            if any(v != NONE for v in row):
                self.rows[lead] = row

    def codes(self, prefix=0):
        """(code, value) for every code that decodes."""
        for b, value in enumerate(self.singles):
            if value != NONE:
                yield 0x80 + b, value
        for lead, row in self.rows.items():
            for trail, value in zip(self.trails, row):
                if value != NONE:
                    yield (prefix << 16) | (lead << 8) | trail, value


def find_overrides(codes, encode):
    """The characters whose iconv encoding differs from the lowest code that
    decodes to them; code 0 means iconv does not encode the character."""
    lowest = {}
    for code, value in sorted(codes):
        lowest.setdefault(value, code)
    overrides = []
    for value in range(0x80, 0x10000):
        if 0xD800 <= value < 0xE000:
            continue
        expected = encode(value)
        if lowest.get(value) != expected:
            overrides.append((value, expected or 0))
    for value in range(0x80):
        if encode(value) != value:
            sys.exit(f"iconv does not keep ASCII {value:#x} as it is")
    return overrides


def literal_char(value):
    """One cell of a u"" literal, readable where it is safe to be."""
    if value < 0x80:
        if 0x20 <= value < 0x7F:
            return "\\" + chr(value) if chr(value) in '"\\?' else chr(value)
        return f"\\{value:03o}"
    if value < 0xA0:
        return f"\\{value:03o}"
    char = chr(value)
    category = unicodedata.category(char)
    readable = category[0] in "LNPS" and category != "Co"
    # Editors and tools may normalise text: a compatibility ideograph would
    # silently become another character.
    if (readable and unicodedata.normalize("NFC", char) == char) or value == NONE:
        return char
    return f"\\u{value:04X}"


def literal_lines(values, per_line=32, indent="    "):
    lines = []
    for start in range(0, len(values), per_line):
        chunk = values[start:start + per_line]
        lines.append(indent + 'u"' + "".join(literal_char(v) for v in chunk) + '"')
    return lines


def byte_map_lines(entries, indent="    "):
    lines = []
    for start in range(0, 256, 16):
        cells = ", ".join(f"{e:3d}" for e in entries[start:start + 16])
        lines.append(f"{indent}{cells},  // {start:02X}")
    return lines


def write_table(folder, table, file_name):
    lead_row = [255] * 256
    row_of = {lead: n for n, lead in enumerate(sorted(table.rows))}
    for lead in table.leads:
        lead_row[lead] = row_of.get(lead, 254)
    trail_column = [255] * 256
    for n, trail in enumerate(table.trails):
        trail_column[trail] = n
    out = []
    out.append(f"// {table.comment}")
    out.append("// Generated by scripts/gen-cjk-tables.py from glibc's iconv; do not edit.")
    out.append('#include "codec/cjk_tables.h"')
    out.append("")
    out.append("namespace quendrix::cjk {")
    out.append("namespace {")
    out.append("")
    out.append("// clang-format off")
    out.append("// The row of each lead byte (254: a lead byte without characters, 255:")
    out.append("// no lead byte).")
    out.append("constexpr std::array<std::uint8_t, 256> kLeadRow = {")
    out.extend(byte_map_lines(lead_row))
    out.append("};")
    out.append("")
    out.append("// The column of each trail byte (255: no trail byte).")
    out.append("constexpr std::array<std::uint8_t, 256> kTrailColumn = {")
    out.extend(byte_map_lines(trail_column))
    out.append("};")
    out.append("")
    out.append("// Bytes 0x80-0xFF standing alone; U+FFFD where a byte is no character.")
    out.append("constexpr char16_t kSingles[] =")
    out.extend(literal_lines(table.singles))
    out[-1] += ";"
    out.append("")
    out.append(f"// {len(table.trails)} cells per row, one per trail byte; U+FFFD where no")
    out.append("// character is.")
    out.append("constexpr char16_t kCells[] =")
    for lead in sorted(table.rows):
        out.append(f"    // {lead:02X}")
        out.extend(literal_lines(table.rows[lead]))
    out[-1] += ";"
    out.append("")
    out.append("// Characters not encoded as the lowest code that decodes to them")
    out.append("// (Code 0: not encoded at all).")
    if table.overrides:
        out.append("constexpr TEncodeOverride kOverrides[] = {")
        for value, code in table.overrides:
            out.append(f"    {{0x{value:04X}, 0x{code:X}}},")
        out.append("};")
    else:
        out.append("constexpr std::span<const TEncodeOverride> kOverrides;")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append(f"extern const TDoubleByteTable {table.name} = {{")
    out.append("    kLeadRow,")
    out.append("    kTrailColumn,")
    out.append(f"    {len(table.trails)},")
    out.append("    std::u16string_view(kCells, std::size(kCells) - 1),")
    out.append("    std::u16string_view(kSingles, std::size(kSingles) - 1),")
    out.append("    kOverrides,")
    out.append("};")
    out.append("")
    out.append("}  // namespace quendrix::cjk")
    with open(os.path.join(folder, file_name), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "codec"
    tables = []

    # Stateless double-byte sets: the lead and trail bytes are the forms of
    # the code page, whether or not iconv maps every pair.
    for name, charset, comment, leads, trails in [
        ("kCp932", "CP932", "Shift_JIS as Windows code page 932 (with the NEC and IBM extensions).",
         byte_ranges((0x81, 0x9F), (0xE0, 0xFC)), byte_ranges((0x40, 0x7E), (0x80, 0xFC))),
        ("kGbk", "GBK", "GBK, Windows code page 936; GB2312 text is read as it.",
         byte_ranges((0x81, 0xFE)), byte_ranges((0x40, 0x7E), (0x80, 0xFE))),
        ("kBig5", "BIG5", "Big5, read and written for Windows code page 950.",
         byte_ranges((0x81, 0xFE)), byte_ranges((0x40, 0x7E), (0xA1, 0xFE))),
        ("kUhc", "UHC", "EUC-KR with the Unified Hangul Code, Windows code page 949.",
         byte_ranges((0x81, 0xFE)), byte_ranges((0x41, 0x5A), (0x61, 0x7A), (0x81, 0xFE))),
    ]:
        table = Table(name, comment, leads, trails)
        table.fill(decoder(charset))
        table.overrides = find_overrides(table.codes(), encoder(charset))
        tables.append((table, f"cjk_table_{charset.lower()}.cpp"))

    # EUC-JP: JIS X 0208 in two bytes, half-width katakana after 0x8E and
    # JIS X 0212 after 0x8F. ISO-2022-JP reads the same two sets.
    jis0208 = Table("kEucJp", "EUC-JP: JIS X 0208 and the bytes that stand alone; the encoder's choices\n"
                    "// cover half-width katakana (0x8E) and JIS X 0212 (0x8F) too.",
                    byte_ranges((0xA1, 0xFE)), byte_ranges((0xA1, 0xFE)))
    euc_jp = decoder("EUC-JP")
    jis0208.fill(euc_jp)
    for b in (0x8E, 0x8F):
        jis0208.singles[b - 0x80] = NONE  # they lead longer forms
    jis0212 = Table("kJis0212", "JIS X 0212, as EUC-JP writes it after 0x8F (without that byte).",
                    byte_ranges((0xA1, 0xFE)), byte_ranges((0xA1, 0xFE)))
    jis0212.fill(euc_jp, prefix=b"\x8F", singles=False)
    kana = [(0x8E00 | b, euc_jp(bytes([0x8E, b]))) for b in range(0xA1, 0xFF)]
    kana = [(code, value) for code, value in kana if value is not None]
    if kana != [(0x8EA1 + n, 0xFF61 + n) for n in range(63)]:
        sys.exit("EUC-JP half-width katakana are not U+FF61-U+FF9F")
    codes = list(jis0208.codes()) + kana + list(jis0212.codes(prefix=0x8F))
    jis0208.overrides = find_overrides(codes, encoder("EUC-JP"))
    tables.append((jis0208, "cjk_table_euc-jp.cpp"))
    tables.append((jis0212, "cjk_table_jis0212.cpp"))

    for table, file_name in tables:
        write_table(folder, table, file_name)
        print(f"{file_name}: {sum(len(r) for r in table.rows.values())} cells, "
              f"{len(table.overrides)} overrides")


if __name__ == "__main__":
    main()
