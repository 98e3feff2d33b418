#!/usr/bin/env python3
"""Renders the sample mails with the Linux host and module and with each
Windows build's host and DLL under wine, all mails in one call each, and
checks that the rendered mails are the same except for dates and generated
boundaries, and that every picture file written is the same byte for byte
(and the same as the sample's original picture, where there is one).

    scripts/check-windows-renders.py MAIL...     (run inside scripts/with-wine.sh)
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINUX_HOST = os.path.join(ROOT, "build/linux/quendrix-host")
WINDOWS_HOSTS = [  # (name, wine loader, host program)
    ("win64", "/usr/lib/wine/wine64", os.path.join(ROOT, "build/win64/quendrix-host.exe")),
    ("win32", "/usr/lib/wine/wine", os.path.join(ROOT, "build/win32/quendrix-host.exe")),
]


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def runs(loader):
    try:
        return subprocess.run([loader, "--version"], capture_output=True).returncode == 0
    except OSError:
        return False


def render(command, temp, out, mails):
    run = subprocess.run(command + ["--close-messages", "--temp", temp, "--out", out, "render"]
                         + mails, capture_output=True, timeout=600)
    sys.stderr.buffer.write(run.stderr)
    if run.returncode != 0:
        raise SystemExit(f"{command[-1]} exited with {run.returncode}")


def normalized(data, temp_prefixes):
    """The rendered mail with what may differ between runs made alike."""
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


def main():
    mails = [os.path.abspath(mail) for mail in sys.argv[1:]]
    names = [os.path.basename(mail) for mail in mails]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        render([LINUX_HOST], f"{work}/linux-temp", f"{work}/linux", mails)
        expected = {name: normalized(open(f"{work}/linux/{name}", "rb").read(),
                                     [f"{work}/linux-temp/"]) for name in names}
        expected_pictures = pictures(f"{work}/linux-temp")
        originals = os.path.join(ROOT, "samples/pictures")
        for name, data in expected_pictures.items():
            original = os.path.join(originals, name)
            if os.path.exists(original) and open(original, "rb").read() != data:
                failures += 1
                print(f"linux: picture {name} differs from samples/pictures/{name}")
        for build, loader, host in WINDOWS_HOSTS:
            if not runs(loader):
                print(f"{build}: skipped, this kernel cannot run {loader}")
                continue
            if not os.path.exists(host):
                raise SystemExit(f"{host} is missing: build the {build} preset first")
            temp = wine_path(f"{work}/{build}-temp") + "\\"
            render([loader, host], temp, wine_path(f"{work}/{build}"),
                   [wine_path(mail) for mail in mails])
            for name in names:
                got = normalized(open(f"{work}/{build}/{name}", "rb").read(), [temp])
                if got != expected[name]:
                    failures += 1
                    print(f"{build}: {name} differs from the Linux rendering")
                    sys.stdout.buffer.write(b"--- linux\n" + expected[name] + b"\n--- "
                                            + build.encode() + b"\n" + got + b"\n")
                else:
                    print(f"{build}: {name} matches the Linux rendering")
            got_pictures = pictures(f"{work}/{build}-temp")
            if got_pictures != expected_pictures:
                failures += 1
                print(f"{build}: the picture files differ from the Linux ones:"
                      f" {sorted(got_pictures)} against {sorted(expected_pictures)}")
            else:
                print(f"{build}: pictures {', '.join(expected_pictures)} match byte for byte")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
