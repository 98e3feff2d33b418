#!/usr/bin/python3
"""Renders a mail of each class of reading faults through quendrix-host with a
preview page, reads the page back and compares what it shows with what
Python's email package (policy default), an independent reader, makes of the
mail the page was made from:

- the page's title is the Subject; its header rows are From, To, Cc, Subject
  and Date as Python decodes them, each only when the mail has it;
- its parts are the text/plain and text/html parts in the mail's order (of a
  multipart/alternative the last one), with the text Python decodes for
  them; a plain part keeps an empty first line;
- an HTML part's cid: addresses are data: addresses of the bytes Python
  decodes for those parts, a TIFF picture a placeholder that names it.

Where the mail breaks an RFC, or Python reads it otherwise than the RFC
says, the test takes the reading the RFC gives; each case is named in
ACCEPTED below.

  preview_compare_test.py --host quendrix-host [--plugin quendrix.so] [--sample NAME]...
"""

import argparse
import base64
import email
import email.message
import email.policy
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

import differential_test

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# One fixture per class of fault the page once had, in samples/.
SAMPLES = [
    "delivery-status-report-shown-whole.eml",  # text-like message bodies
    "plain-text-first-line-empty.eml",  # the empty first line of a <pre>
    "encoded-word-raw-8bit-bytes.eml",  # raw 8-bit bytes in encoded words
    "charset-unicode-1-1-utf-7.eml",  # RFC 1642's name of UTF-7
    "digest-parts-are-messages.eml",  # digest parts are message/rfc822
    "content-type-without-subtype.eml",  # a broken Content-Type is text/plain
    "base64-data-ends-at-padding.eml",  # Base64 ends at its padding
    "multipart-first-delimiter-missing.eml",  # no first delimiter: text
    "message-rfc822-sent-in-base64.eml",  # an encoded attached message
    "boundary-long-with-trailing-blanks.eml",  # boundaries matched as written
    "html-cid-pictures-emoji-subject.eml",  # cid:, TIFF, beyond the BMP, title
    "iso2022jp-text-keeps-its-set-across-lines.eml",  # ISO-2022-JP keeps G0
]

# Where the page is right and Python reads otherwise, and why.
ACCEPTED = {
    # RFC 3464, 3798, 5965 and RFC 2046 section 5.2 make these bodies text:
    # Python parses each block of a delivery-status, and the body of the
    # others, as a message of its own.
    "text-like message": ("message/delivery-status", "message/disposition-notification",
                          "message/feedback-report", "message/external-body",
                          "message/partial", "message/global-delivery-status",
                          "message/global-disposition-notification",
                          "message/global-headers"),
    # RFC 2046 section 5.2.1 allows no Base64 or quoted-printable for a
    # message/rfc822 part, but mailers send them, and readers decode them:
    # Python reads the encoded text as the message's header. The test
    # decodes it and has Python read the message inside.
    "encoded message": ("base64", "quoted-printable"),
    # RFC 2046 section 5.1.1: a multipart whose first delimiter never comes
    # has no parts; Python keeps its body as a string under the multipart
    # type, which the test shows as text.
    "multipart without parts": True,
}

TEXT_LIKE = set(ACCEPTED["text-like message"])


def encoded_message(part):
    return part.get_content_type() == "message/rfc822" and \
        part.get("Content-Transfer-Encoding", "").strip().lower() in ACCEPTED["encoded message"]


class Reader(email.message.EmailMessage):
    """Python's message, but an encoded attached message is no message to
    its parser: its body stays text, which the test decodes."""

    def get_content_maintype(self):
        if encoded_message(self):
            return "application"
        return super().get_content_maintype()


POLICY = email.policy.default.clone(message_factory=Reader)
FIELDS = ("From", "To", "Cc", "Subject", "Date")
SVG = "data:image/svg+xml,"


class Page(html.parser.HTMLParser):
    """The title, the header rows and the parts of a preview page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title = ""
        self.rows = []
        self.parts = []
        self._in = None
        self._row = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in ("title", "th", "td", "pre"):
            self._in = tag
            if tag == "pre":
                self.parts.append(["plain", ""])
            if tag == "th":
                self._row = ["", ""]
                self.rows.append(self._row)
        elif tag == "iframe":
            self.parts.append(["html", attrs.get("srcdoc", "")])

    def handle_endtag(self, tag):
        if tag == self._in:
            self._in = None

    def handle_data(self, data):
        if self._in == "title":
            self.title += data
        elif self._in == "th":
            self._row[0] += data
        elif self._in == "td":
            self._row[1] += data
        elif self._in == "pre":
            self.parts[-1][1] += data


def normal(text):
    """Text as any reader may show it: line ends unified, blanks at line
    ends and empty last lines gone; an empty first line stays."""
    lines = [line.rstrip(" \t") for line in re.split(r"\r\n|\r|\n", text)]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines)


def page_parts(page):
    """(kind, text) of each part of the page; a frame's own header (its
    charset and policy) taken off, a <pre>'s first line break too, as HTML
    drops it."""
    parts = []
    for kind, text in page.parts:
        if kind == "html":
            text = text.split("\n", 1)[1] if text.startswith("<!DOCTYPE html>") else text
            text = text.split("\n", 1)[1] if text.startswith("<meta charset") else text
        elif text.startswith("\n"):
            text = text[1:]
        parts.append((kind, text))
    return parts


def body_text(part):
    """The body of a part as text: decoded in its charset where it has one
    Python knows, else as UTF-8 (what a reader does with 7-bit text)."""
    data = part.get_payload(decode=True) or b""
    charset = part.get_content_charset() or "utf-8"
    try:
        return data.decode(charset, "replace")
    except LookupError:
        return data.decode("utf-8", "replace")


def raw_body(part):
    """A part's body as its bytes stand in the mail, as text (the blocks of
    a delivery-status Python parsed, written out again)."""
    text = part.as_string(policy=email.policy.default.clone(linesep="\n"))
    return text.split("\n\n", 1)[1] if "\n\n" in text else ""


def shown_parts(message):
    """What the page must show, in order: (kind, text) of every text part,
    of an alternative the last one the page can show, without recursion."""
    found = []
    pending = [message]
    while pending:
        part = pending.pop()
        kind = part.get_content_type()
        if kind in TEXT_LIKE:
            found.append(("plain", raw_body(part)))
            continue
        if encoded_message(part):
            pending.append(email.message_from_bytes(part.get_payload(decode=True), policy=POLICY))
            continue
        if part.get_content_maintype() == "multipart" and not part.is_multipart():
            found.append(("plain", part.get_payload()))
            continue
        if part.is_multipart() or part.get_content_maintype() == "message":
            children = list(part.iter_parts()) if part.is_multipart() else part.get_payload()
            if kind == "multipart/alternative":
                shown = [c for c in children if c.get_content_type() in ("text/plain", "text/html")
                         or c.is_multipart()]
                children = shown[-1:]
            pending.extend(reversed(children))
            continue
        if kind in ("text/plain", "text/html"):
            found.append((kind[5:], body_text(part)))
    return found


def cid_parts(message):
    """The image parts by Content-ID, inside encoded messages too."""
    found = {}
    pending = [message]
    while pending:
        part = pending.pop()
        if encoded_message(part):
            pending.append(email.message_from_bytes(part.get_payload(decode=True), policy=POLICY))
        elif part.is_multipart():
            pending.extend(part.iter_parts())
        elif part.get_content_maintype() == "image" and part.get("Content-ID"):
            found.setdefault(part["Content-ID"].strip().strip("<>").strip(), part)
    return found


def expected_html(text, pictures, folder):
    """The HTML Python decodes, its cid: addresses as the page must write
    them: the bytes as data:, a TIFF picture as the placeholder named; the
    render's picture folder as the file: address it is on the page."""
    text = text.replace(folder, "file://" + urllib.parse.quote(folder, safe="/-._~"))
    def address(match):
        part = pictures.get(urllib.parse.unquote(match.group(2)))
        if part is None:
            return match.group(0)
        if part.get_content_subtype() in ("tiff", "x-tiff"):
            return match.group(1) + "TIFF " + (part.get_filename() or "")
        data = base64.b64encode(part.get_payload(decode=True)).decode()
        return match.group(1) + "data:%s;base64,%s" % (part.get_content_type(), data)
    return re.sub(r"(^|[^A-Za-z0-9])cid:([^\"')<>\s]*)", address, text, flags=re.I)


def shown_html(text):
    """The page's HTML, each placeholder as the name it shows."""
    def name(match):
        label = urllib.parse.unquote(match.group(0))
        found = re.search("TIFF picture \u201c(.*?)\u201d", label)
        return "TIFF " + (found.group(1) if found else "?")
    return re.sub(re.escape(SVG) + r"[^\"')<>\s]*", name, text)


def compare(source, page, folder):
    """What the page shows otherwise than Python reads the mail, or []."""
    message = email.message_from_bytes(source, policy=POLICY)
    faults = []
    subject = " ".join(str(value) for value in message.get_all("Subject", []))
    if page.title != (subject or "Quendrix preview"):
        faults.append("title %r, not the Subject %r" % (page.title, subject))
    want_rows = []
    for field in FIELDS:
        values = [str(value).strip() for value in message.get_all(field, [])]
        values = [value for value in values if value]
        if values:
            want_rows.append([field, ", ".join(values)])
    if page.rows != want_rows:
        faults.append("header rows %r, not %r" % (page.rows, want_rows))
    want = shown_parts(message)
    got = page_parts(page)
    if [kind for kind, _ in got] != [kind for kind, _ in want]:
        return faults + ["parts %r, not %r" % ([k for k, _ in got], [k for k, _ in want])]
    pictures = cid_parts(message)
    for index, ((kind, shown), (_, text)) in enumerate(zip(got, want)):
        if kind == "html":
            shown, text = shown_html(shown), expected_html(text, pictures, folder)
        if normal(shown) != normal(text):
            faults.append("part %d (%s): %r, not %r" % (index + 1, kind, normal(shown)[:300],
                                                        normal(text)[:300]))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--host", required=True)
    parser.add_argument("--plugin")
    parser.add_argument("--sample", action="append", help="a sample to check (default: all)")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="quendrix-preview-compare-")
    try:
        plugin_dir = os.path.join(work, "plugin")
        os.makedirs(plugin_dir)
        module = args.plugin or differential_test.Checker.module_beside(args.host)
        plugin = os.path.join(plugin_dir, os.path.basename(module))
        shutil.copy(module, plugin)
        # Text stays as it was, so the page shows the mail's own parts.
        with open(os.path.splitext(plugin)[0] + ".ini", "w") as ini:
            ini.write("[Setting]\nEnable=TRUE\nUUEncode=TRUE\nDelUUEncode=FALSE\n"
                      "NewTabSheet=TRUE\nConvertText=FALSE\nShowTIFF=FALSE\n")
        failures = 0
        for sample in args.sample or SAMPLES:
            folder = os.path.join(work, sample)
            os.makedirs(folder)
            out, page_path = os.path.join(folder, "out.eml"), os.path.join(folder, "page.html")
            temp = os.path.join(folder, "temp")
            result = subprocess.run(
                [args.host, "--plugin", plugin, "--temp", temp + os.sep,
                 "--out", out, "--preview", page_path, "render",
                 os.path.join(ROOT, "samples", sample)], capture_output=True, timeout=120)
            if result.returncode != 0:
                failures += 1
                print("%s: exit %d: %s" % (sample, result.returncode,
                                           result.stderr.decode("utf-8", "replace")),
                      file=sys.stderr)
                continue
            page = Page()
            with open(page_path, encoding="utf-8") as f:
                page.feed(f.read())
            with open(out, "rb") as f:
                source = f.read()
            for fault in compare(source, page, temp):
                failures += 1
                print("%s: %s" % (sample, fault), file=sys.stderr)
        count = len(args.sample or SAMPLES)
        print("%d mails rendered, their pages compared with Python's email: %d failures" %
              (count, failures))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
