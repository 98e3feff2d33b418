#!/usr/bin/env python3
"""Renders mails with the Linux host and module and with each Windows build's
host and DLL under wine, as users run them: under each locale given (wine
takes the ANSI code page from it; Linux plays the same code page through
QUENDRIX_ANSI_CODEPAGE), with "Show images in new tabsheet" on and off. Next
to the MAILs given it renders mails it makes: a GIF with an accented or a
Japanese name, written as Latin-1, UTF-8 and ISO-2022-JP encoded words, in
RFC 2231 form and as raw 8-bit (Latin-1, UTF-8, Shift_JIS) bytes, beside
plain text or an HTML part in UTF-8, ISO-8859-1 or ISO-2022-JP.

It checks that each rendered mail is the same as the Linux one except for
dates and generated boundaries (the pictures' HTML, their names and paths
included), that the picture files have the same names and bytes (and equal
the sample's original picture, where there is one), and that no render
failed or showed a message. All mails go through one host call per build,
locale and setting, since each start of a 32-bit wine program is slow.

    scripts/check-windows-renders.py [--locale NAME:CODEPAGE]... MAIL...
    (run inside scripts/with-wine.sh; default locales: C.UTF-8:1252,
    en_US.UTF-8:1252, the Western one a user of an English, French or
    German Windows has, and ja_JP.UTF-8:932, a Japanese Windows's)
"""
import argparse
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINUX_BUILD = os.path.join(ROOT, "build/linux")
WINDOWS_BUILDS = [  # (name, wine loader, build folder)
    ("win64", "/usr/lib/wine/wine64", os.path.join(ROOT, "build/win64")),
    ("win32", "/usr/lib/wine/wine", os.path.join(ROOT, "build/win32")),
]
DEFAULT_LOCALES = ["C.UTF-8:1252", "en_US.UTF-8:1252", "ja_JP.UTF-8:932"]
# The plug-in's settings for each run: (name, INI text, host arguments).
SETTINGS = [
    ("new-part", "", []),
    ("new-part-utf8", "", ["--charset", "UTF-8"]),
    ("html-part", "[Setting]\r\nNewTabSheet=FALSE\r\n", []),
]
PICTURE = os.path.join(ROOT, "samples/pictures/logo.gif")

# How the picture's name is written in its part: (tag, Content-Disposition
# line). Each name is its own, so that every picture file can be told apart.
NAME_FORMS = [
    ("latin1-word", b'Content-Disposition: attachment; filename="=?ISO-8859-1?Q?caf=E9_latin1.gif?="'),
    ("utf8-word", b'Content-Disposition: attachment; filename="=?UTF-8?Q?caf=C3=A9_utf8.gif?="'),
    ("euro-word", b'Content-Disposition: attachment; filename="=?UTF-8?Q?prix_5=E2=82=AC.gif?="'),
    ("latin1-2231", b"Content-Disposition: attachment; filename*=iso-8859-1''caf%E9%20rfc2231.gif"),
    ("utf8-2231", b"Content-Disposition: attachment; filename*=UTF-8''M%C3%BCller%20rfc2231.gif"),
    ("latin1-raw", b'Content-Disposition: attachment; filename="ni\xf1o raw.gif"'),
    ("utf8-raw", b'Content-Disposition: attachment; filename="\xc3\xa9t\xc3\xa9 raw.gif"'),
    # Japanese names: in UTF-8 (RFC 2231), in an ISO-2022-JP encoded word,
    # and as raw Shift_JIS whose trail bytes are 0x5C ("\\"), which must
    # never be taken for a folder's separator.
    ("ja-utf8-2231", b"Content-Disposition: attachment; filename*=UTF-8''"
                     + urllib.parse.quote("朝日 rfc2231.gif").encode()),
    ("ja-jis-word", b'Content-Disposition: attachment; filename="=?ISO-2022-JP?B?'
                    + base64.b64encode("夕日.gif".encode("iso2022_jp")) + b'?="'),
    ("ja-sjis-raw", b'Content-Disposition: attachment; filename="'
                    + "表ソ raw.gif".encode("cp932") + b'"'),
]
# The text the picture stands beside: (tag, part).
TEXT_FORMS = [
    ("plain", b"Content-Type: text/plain; charset=us-ascii\r\n\r\nCoffee.\r\n"),
    ("html-utf8", b"Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n"
                  b"\r\n<html><body><p>Caf\xc3\xa9 \xe2\x82\xac</p></body></html>\r\n"),
    ("html-latin1", b"Content-Type: text/html; charset=iso-8859-1\r\n"
                    b"Content-Transfer-Encoding: quoted-printable\r\n"
                    b"\r\n<html><body><p>Caf=E9</p></body></html>\r\n"),
    ("html-iso2022jp", b"Content-Type: text/html; charset=iso-2022-jp\r\n\r\n<html><body><p>"
                       + "こんにちは".encode("iso2022_jp") + b"</p></body></html>\r\n"),
]


def make_mails(folder):
    """The accented-name mails, written into folder; their paths."""
    picture = base64.encodebytes(open(PICTURE, "rb").read()).replace(b"\n", b"\r\n")
    paths = []
    for text_tag, text in TEXT_FORMS:
        for name_tag, disposition in NAME_FORMS:
            mail = (b"From: ann@example.org\r\nTo: bob@example.org\r\n"
                    b"Subject: A picture with an accented name\r\n"
                    b"Date: Mon, 6 Jan 2003 10:00:00 +0900\r\nMIME-Version: 1.0\r\n"
                    b'Content-Type: multipart/mixed; boundary="b1"\r\n\r\n--b1\r\n' + text
                    + b"--b1\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n"
                    + disposition + b"\r\n\r\n" + picture + b"--b1--\r\n")
            path = os.path.join(folder, f"accented-{text_tag}-{name_tag}.eml")
            with open(path, "wb") as out:
                out.write(mail)
            paths.append(path)
    return paths


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def runs(loader):
    try:
        return subprocess.run([loader, "--version"], capture_output=True).returncode == 0
    except OSError:
        return False


def locale_installed(name):
    """Whether the C library has the locale: wine silently falls back to an
    ASCII one without it, where no accented file name can be made."""
    wanted = name.lower().replace("-", "").replace("_", "")
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    return any(entry.lower().replace("-", "").replace("_", "") == wanted for entry in listed)


def plugin_copy(build_folder, module, folder, ini):
    """The module copied into folder with its settings beside it."""
    os.makedirs(folder)
    target = os.path.join(folder, module)
    shutil.copyfile(os.path.join(build_folder, module), target)
    if ini:
        with open(os.path.join(folder, "quendrix.ini"), "w", newline="") as out:
            out.write(ini)
    return target


def render(command, env, plugin, temp, out, args, mails):
    run = subprocess.run(command + ["--plugin", plugin, "--temp", temp, "--out", out] + args
                         + ["render"] + mails, capture_output=True, timeout=1800, env=env)
    failed = run.returncode != 0 or b"message:" in run.stderr
    if failed:
        sys.stdout.flush()
        sys.stderr.buffer.write(run.stderr)
        print(f"{command[-1]} exited with {run.returncode}; its messages are above")
    return not failed


def normalized(data, temp_prefixes):
    """The rendered mail with what may differ between runs made alike. The
    temporary folders differ in length, so quoted-printable text breaks its
    lines elsewhere: soft line breaks are joined first."""
    data = data.replace(b"=\r\n", b"")
    for prefix in temp_prefixes:
        data = data.replace(prefix.encode(), b"TEMP/")
    data = re.sub(rb"(?m)^Date:.*$", b"Date: DATE", data)
    boundaries = []
    for match in re.finditer(rb'boundary="?([^";\r\n]+)"?', data, re.IGNORECASE):
        if match.group(1) not in boundaries:
            boundaries.append(match.group(1))
    for number, boundary in enumerate(boundaries):
        data = data.replace(boundary, b"BOUNDARY-%d" % number)
    return data


def pictures(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in sorted(os.listdir(folder))}


class Check:
    def __init__(self, work, mails):
        self.work = work
        self.mails = mails
        self.names = [os.path.basename(mail) for mail in mails]
        self.failures = 0

    def fail(self, text):
        self.failures += 1
        print(text)

    def linux(self, run, settings, env):
        """Renders with the Linux host; the normalized mails and pictures."""
        _, ini, args = settings
        folder = f"{self.work}/{run}"
        plugin = plugin_copy(LINUX_BUILD, "quendrix.so", f"{folder}/plugin", ini)
        if not render([os.path.join(LINUX_BUILD, "quendrix-host")], env, plugin,
                      f"{folder}/temp", f"{folder}/out", args, self.mails):
            self.fail(f"{run}: the Linux render failed")
        expected = {name: normalized(open(f"{folder}/out/{name}", "rb").read(),
                                     [f"{folder}/temp/"]) for name in self.names}
        expected_pictures = pictures(f"{folder}/temp")
        originals = os.path.join(ROOT, "samples/pictures")
        for name, data in expected_pictures.items():
            original = os.path.join(originals, name)
            if os.path.exists(original) and open(original, "rb").read() != data:
                self.fail(f"{run}: picture {name} differs from samples/pictures/{name}")
        return expected, expected_pictures

    def windows(self, run, build, settings, env, expected, expected_pictures):
        _, loader, build_folder = build
        _, ini, args = settings
        folder = f"{self.work}/{run}"
        plugin = plugin_copy(build_folder, "quendrix.dll", f"{folder}/plugin", ini)
        temp = wine_path(f"{folder}/temp") + "\\"
        if not render([loader, os.path.join(build_folder, "quendrix-host.exe")], env,
                      wine_path(plugin), temp, wine_path(f"{folder}/out"), args,
                      [wine_path(mail) for mail in self.mails]):
            self.fail(f"{run}: the render failed")
        matched = 0
        for name in self.names:
            path = f"{folder}/out/{name}"
            got = normalized(open(path, "rb").read(), [temp]) if os.path.exists(path) else b""
            if got != expected[name]:
                self.fail(f"{run}: {name} differs from the Linux rendering")
                sys.stdout.buffer.write(b"--- linux\n" + expected[name] + b"\n--- " + run.encode()
                                        + b"\n" + got + b"\n")
            else:
                matched += 1
        print(f"{run}: {matched} of {len(self.names)} mails match the Linux rendering")
        got_pictures = pictures(f"{folder}/temp")
        if got_pictures != expected_pictures:
            self.fail(f"{run}: the picture files differ from the Linux ones:"
                      f" {sorted(got_pictures)} against {sorted(expected_pictures)}")
        else:
            print(f"{run}: pictures {', '.join(expected_pictures)} match byte for byte")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--locale", action="append", metavar="NAME:CODEPAGE",
                        help="a locale for wine and the ANSI code page Linux plays for it")
    parser.add_argument("mails", nargs="*")
    options = parser.parse_args()
    locales = [entry.rsplit(":", 1) for entry in options.locale or DEFAULT_LOCALES]
    builds = []
    for build in WINDOWS_BUILDS:
        name, loader, folder = build
        if not runs(loader):
            print(f"{name}: skipped, this kernel cannot run {loader}")
            continue
        if not os.path.exists(os.path.join(folder, "quendrix-host.exe")):
            raise SystemExit(f"{folder}/quendrix-host.exe is missing: build the {name} preset first")
        builds.append(build)
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(f"{work}/mails")
        mails = [os.path.abspath(mail) for mail in options.mails] + make_mails(f"{work}/mails")
        check = Check(work, mails)
        for locale, code_page in locales:
            if not locale_installed(locale):
                check.fail(f"{locale}: this locale is not installed (scripts/install-deps.sh"
                           " generates it); wine would run under an ASCII one instead")
                continue
            env = dict(os.environ, LC_ALL=locale, QUENDRIX_ANSI_CODEPAGE=code_page)
            for settings in SETTINGS:
                tag = f"{locale}-{settings[0]}"
                expected, expected_pictures = check.linux(f"linux-{tag}", settings, env)
                for build in builds:
                    check.windows(f"{build[0]}-{tag}", build, settings, env, expected,
                                  expected_pictures)
    print(f"crosscheck: {check.failures} failure(s)")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
