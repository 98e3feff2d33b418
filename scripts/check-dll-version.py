#!/usr/bin/env python3
"""Checks the version information of the plug-in DLL, as Windows reads it
for Properties > Details, against plugin/version.h:

    scripts/check-dll-version.py OBJDUMP DLL

OBJDUMP is the MinGW objdump of the DLL's machine. The resource section is
read with `objdump -s -j .rsrc`; the VS_VERSIONINFO tree in it must carry the
version as four numbers and as text (file and product alike), the
description, the original file name and the DLL file type."""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VFT_DLL = 2
FIXED_SIGNATURE = 0xFEEF04BD


def fail(text):
    sys.exit("check-dll-version: " + text)


def expected_from_source():
    text = open(os.path.join(ROOT, "plugin/version.h"), encoding="utf-8").read()

    def macro(name):
        match = re.search(r"^#define %s (.+)$" % name, text, re.MULTILINE)
        if not match:
            fail("plugin/version.h defines no " + name)
        return match.group(1).strip()

    numbers = tuple(int(n) for n in macro("QUENDRIX_VERSION_NUMBERS").split(","))
    return {
        "numbers": numbers,
        "FileVersion": macro("QUENDRIX_VERSION_TEXT").strip('"'),
        "ProductVersion": macro("QUENDRIX_VERSION_TEXT").strip('"'),
        "FileDescription": macro("QUENDRIX_DESCRIPTION_TEXT").strip('"'),
        "OriginalFilename": "quendrix.dll",
    }


def resource_bytes(objdump, dll):
    """The .rsrc section's bytes, from objdump's hex dump (address, then up to
    four groups of four bytes, then their characters)."""
    run = subprocess.run([objdump, "-s", "-j", ".rsrc", dll], capture_output=True, text=True)
    if run.returncode != 0:
        fail("%s has no resource section: %s" % (dll, run.stderr.strip()))
    data = bytearray()
    for line in run.stdout.splitlines():
        match = re.match(r"^ [0-9a-f]+ ((?:[0-9a-f]{2,8} ?){1,4})", line)
        if match:
            data += bytes.fromhex(match.group(1).replace(" ", ""))
    return bytes(data)


def word(data, at):
    return int.from_bytes(data[at:at + 2], "little")


def align(at):
    return (at + 3) & ~3


def node(data, at):
    """One block of the version tree: (key, value bytes, children, end)."""
    length, value_length, kind = word(data, at), word(data, at + 2), word(data, at + 4)
    key_end = at + 6
    while word(data, key_end) != 0:
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = align(key_end + 2)
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    children, child = [], align(value_at + value_size)
    while child < at + length:
        children.append(node(data, child))
        child = align(children[-1][3])
    return key, value, children, at + length


def strings(tree):
    """Every key and text of the StringFileInfo tables."""
    found = {}
    for key, _, tables, _ in tree[2]:
        if key != "StringFileInfo":
            continue
        for _, _, entries, _ in tables:
            for name, value, _, _ in entries:
                found[name] = value.decode("utf-16-le").rstrip("\0")
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    objdump, dll = sys.argv[1], sys.argv[2]
    expected = expected_from_source()
    data = resource_bytes(objdump, dll)
    start = data.find("VS_VERSION_INFO".encode("utf-16-le"))
    if start < 6:
        fail("%s carries no version information" % dll)
    tree = node(data, start - 6)
    fixed = tree[1]
    if len(fixed) < 52 or int.from_bytes(fixed[0:4], "little") != FIXED_SIGNATURE:
        fail("the version information of %s has no fixed part" % dll)

    def version_at(at):
        high, low = int.from_bytes(fixed[at:at + 4], "little"), int.from_bytes(fixed[at + 4:at + 8], "little")
        return (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)

    problems = []
    for name, at in (("file", 8), ("product", 16)):
        if version_at(at) != expected["numbers"]:
            problems.append("%s version %s, expected %s" % (name, version_at(at), expected["numbers"]))
    if int.from_bytes(fixed[36:40], "little") != VFT_DLL:
        problems.append("the file type is no DLL")
    texts = strings(tree)
    for name in ("FileVersion", "ProductVersion", "FileDescription", "OriginalFilename"):
        if texts.get(name) != expected[name]:
            problems.append("%s is %r, expected %r" % (name, texts.get(name), expected[name]))
    if problems:
        fail("%s: %s" % (dll, "; ".join(problems)))
    print("%s: version %s (%s), %s, %s" % (dll, texts["FileVersion"], ".".join(map(str, expected["numbers"])),
                                           texts["OriginalFilename"], texts["FileDescription"]))


if __name__ == "__main__":
    main()
