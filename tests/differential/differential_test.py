#!/usr/bin/python3
"""Renders generated mails through the plug-in in quendrix-host and checks the
result against Python's email package, an independent reader:

- every picture file holds exactly the bytes that Python decodes for it, no
  picture is missing, and nothing is written outside the temporary folder;
- the rendered source parses, still carries every original part with the
  same decoded content, and renders again to "unchanged";
- every top-level header field of the rendered source is the source's own,
  value and folding alike, in the same order: only the marker, MIME-Version,
  X-Mailer and, where the root was wrapped in a new multipart/mixed, the
  content fields may differ.

  differential_test.py --host quendrix-host [--plugin quendrix.so] [--mails N] [--seed S]

Without --plugin the module built beside the host is used. Either way a copy
runs with an INI file of its own beside it.
"""

import argparse
import binascii
import email
import email.policy
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
from collections import Counter

import mailgen

# Text is compared after what any mail reader may do to it: trailing blanks
# of lines and trailing empty lines go.
def normal_text(data):
    lines = [line.rstrip(b" \t") for line in re.split(rb"\r\n|\r|\n", data)]
    while lines and not lines[-1]:
        lines.pop()
    return b"\n".join(lines)


def uu_pictures(text):
    """The UU blocks of a plain text, decoded line by line as Python's binascii does."""
    found = []
    lines = re.split(rb"\r\n|\r|\n", text)
    i = 0
    while i < len(lines):
        if lines[i].lower().startswith(b"begin 644 "):
            data = b""
            i += 1
            while i < len(lines) and not lines[i].lower().startswith(b"end"):
                if lines[i]:
                    data += binascii.a2b_uu(lines[i])
                i += 1
            found.append(data)
        i += 1
    return found


def cid_key(cid):
    """A Content-ID as RFC 2392 compares it: without its angle brackets, the
    domain after the last "@" in any case."""
    cid = cid.strip()
    if cid.startswith("<"):
        cid = cid[1:].split(">", 1)[0].strip()
    local, at, domain = cid.rpartition("@")
    return local + at + domain.lower() if at else cid


def named_cids(message):
    """The Content-IDs that the mail's HTML parts name through cid: URLs."""
    named = set()
    for part in message.walk():
        if part.get_content_type() == "text/html":
            html = (part.get_payload(decode=True) or b"").decode("latin-1")
            for url in re.findall(r"""(?i)cid:([^"'\s>)]+)""", html):
                named.add(cid_key(urllib.parse.unquote(url, "latin-1")))
    return named


def is_candidate(part, named):
    """Attachments are shown; inline parts and parts without a disposition
    unless the mail's HTML names their Content-ID."""
    disposition = (part.get_content_disposition() or "").lower()
    cid = part.get("Content-ID") or ""
    if disposition not in ("", "inline"):
        return True
    return not cid.strip() or cid_key(cid) not in named


def is_uu_scanned(part):
    disposition = (part.get_content_disposition() or "").lower()
    return disposition in ("", "inline")


def python_pictures(message):
    """Every picture a render must write, as Python's email decodes it."""
    found = []
    named = named_cids(message)
    for part in message.walk():
        if part.is_multipart() or part.get_content_maintype() == "message":
            continue
        if is_candidate(part, named) and (part.get_content_maintype() == "image" or
                                          part.get_content_type() == "application/octet-stream"):
            name = part.get_filename() or ""
            tiff = name.lower().rstrip(". ").endswith((".tif", ".tiff")) if name else \
                part.get_content_subtype() in ("tif", "tiff", "x-tiff")
            if not tiff:
                found.append(part.get_payload(decode=True))
        elif is_uu_scanned(part) and part.get_content_type() == "text/plain" and \
                part.get("Content-Transfer-Encoding", "7bit").lower() == "7bit":
            found += uu_pictures(part.get_payload(decode=True))
    return found


def leaves(message):
    """(content type, decoded content) of every leaf part, in walk order."""
    found = []
    for part in message.walk():
        if part.is_multipart() or part.get_content_maintype() == "message":
            continue
        data = part.get_payload(decode=True) or b""
        if part.get_content_maintype() == "text":
            data = normal_text(data)
        found.append((part.get_content_type(), data))
    return found


# Top-level fields the render writes itself.
WRITER_FIELDS = {"x-quendrix", "mime-version", "x-mailer"}


def own_fields(message, wrapped):
    """The header fields as read, raw values with their folding, minus the
    ones the render may write itself."""
    return [(name.lower(), value) for name, value in message.items()
            if name.lower() not in WRITER_FIELDS and
            not (wrapped and name.lower().startswith("content-"))]


class Checker:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.failures = 0
        plugin_dir = os.path.join(work, "plugin")
        os.makedirs(plugin_dir)
        module = args.plugin or self.module_beside(args.host)
        self.plugin = os.path.join(plugin_dir, os.path.basename(module))
        shutil.copy(module, self.plugin)
        ini = os.path.splitext(self.plugin)[0] + ".ini"
        # Text stays as it was, so every original part can be found again.
        with open(ini, "w") as f:
            f.write("[Setting]\nEnable=TRUE\nUUEncode=TRUE\nDelUUEncode=FALSE\n"
                    "NewTabSheet=TRUE\nConvertText=FALSE\nShowTIFF=FALSE\n")

    @staticmethod
    def module_beside(host):
        folder = os.path.dirname(os.path.abspath(host))
        for name in ("quendrix.so", "quendrix.dll"):
            if os.path.exists(os.path.join(folder, name)):
                return os.path.join(folder, name)
        sys.exit("no plug-in module beside %s: give --plugin" % host)

    def fail(self, seed, what):
        self.failures += 1
        print("seed %d: %s" % (seed, what), file=sys.stderr)

    def render(self, folder, mail_path, out_path, temp):
        cwd = os.path.join(folder, "cwd")
        os.makedirs(cwd, exist_ok=True)
        return subprocess.run(
            [self.args.host, "--plugin", self.plugin, "--temp", temp + os.sep, "--out", out_path,
             "render", mail_path], cwd=cwd, capture_output=True, timeout=120)

    def check(self, seed):
        folder = os.path.join(self.work, "mail%d" % seed)
        temp = os.path.join(folder, "temp")
        os.makedirs(temp)
        source, expected = mailgen.generate(seed)
        mail_path = os.path.join(folder, "mail.eml")
        with open(mail_path, "wb") as f:
            f.write(source)
        out_path = os.path.join(folder, "out.eml")
        result = self.render(folder, mail_path, out_path, temp)
        if result.returncode != 0:
            return self.fail(seed, "exit %d: %s" % (result.returncode, result.stderr.decode(
                "utf-8", "replace").strip()))
        original = email.message_from_bytes(source, policy=email.policy.compat32)
        self.check_pictures(seed, original, expected, temp)
        self.check_nothing_else(seed, folder)
        if expected:
            self.check_rendered(seed, folder, original, out_path, temp)

    def check_pictures(self, seed, original, expected, temp):
        decoded = python_pictures(original)
        if Counter(decoded) != Counter(data for _, data, _ in expected):
            return self.fail(seed, "the generator and Python disagree on the pictures")
        files = {}
        for name in os.listdir(temp):
            path = os.path.join(temp, name)
            if not os.path.isfile(path):
                return self.fail(seed, "not a file in the temporary folder: %r" % name)
            with open(path, "rb") as f:
                files[name] = f.read()
        if Counter(files.values()) != Counter(decoded):
            self.fail(seed, "picture files %s differ from what Python decodes (%d pictures)" %
                      (sorted(files), len(decoded)))
        for name, data, safe in expected:
            if safe and files.get(name) != data:
                self.fail(seed, "picture %r is not written under its own name" % name)

    def check_nothing_else(self, seed, folder):
        cwd = os.path.join(folder, "cwd")
        if os.listdir(cwd):
            self.fail(seed, "files in the working folder: %s" % os.listdir(cwd))
        extra = set(os.listdir(folder)) - {"cwd", "temp", "mail.eml", "out.eml"}
        if extra:
            self.fail(seed, "files beside the temporary folder: %s" % sorted(extra))

    def check_rendered(self, seed, folder, original, out_path, temp):
        if not os.path.exists(out_path):
            return self.fail(seed, "pictures found but no new source")
        with open(out_path, "rb") as f:
            rendered_bytes = f.read()
        rendered = email.message_from_bytes(rendered_bytes, policy=email.policy.compat32)
        if rendered.get("X-Quendrix") is None:
            self.fail(seed, "the rendered source lost its marker or its header")
        wrapped = original.get_content_type() != "multipart/mixed"
        want, got = own_fields(original, wrapped), own_fields(rendered, wrapped)
        if want != got:
            diff = [pair for pair in want if pair not in got] + \
                [pair for pair in got if pair not in want]
            self.fail(seed, "header fields differ from the source's: %r" % diff[:4])
        pool = Counter(leaves(rendered))
        for leaf in leaves(original):
            if pool[leaf] == 0:
                return self.fail(seed, "the rendered source lost a %s part" % leaf[0])
            pool[leaf] -= 1
        again = self.render(folder, out_path, os.path.join(folder, "again.eml"), temp)
        status = again.stderr.decode("utf-8", "replace")
        if again.returncode != 0 or "unchanged:" not in status:
            self.fail(seed, "rendering the new source again: %s" % status.strip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", required=True)
    parser.add_argument("--plugin")
    parser.add_argument("--mails", type=int, default=int(os.environ.get("QUENDRIX_DIFF_MAILS", 40)))
    parser.add_argument("--seed", type=int, default=int(os.environ.get("QUENDRIX_DIFF_SEED", 1)))
    parser.add_argument("--keep", help="a folder to keep the mails and results in")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="quendrix_differential_")
    os.makedirs(work, exist_ok=True)
    checker = Checker(args, work)
    try:
        for seed in range(args.seed, args.seed + args.mails):
            checker.check(seed)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("%d mails, %d failures" % (args.mails, checker.failures))
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
