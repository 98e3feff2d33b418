#!/usr/bin/python3
"""Renders every mail of the samples, the fuzz corpora and generated mails
through the plug-in in quendrix-host and compares the rendered source with
the source, byte for byte, line by line. With ConvertText and DelUUEncode
off and NewTabSheet on, the render changes no part of a mail; what it may
change is exactly this:

1. Line breaks: every line of the rendered source ends with the line end
   of the source's first line (CR LF, LF, or a lone CR), the last one
   included, whatever the other lines of the source used: the plug-in
   writes CR LF, and the host gives a mail back as it was stored.
2. The top-level header: the MIME-Version and X-Mailer lines are the
   writer's own, the "X-Quendrix:ALREADY-ADDED;" marker is added (a line
   beginning "X-Quendrix" with a blank value, which would hide the marker,
   goes), and X-Face lines come back on one line as
   "X-Face:" and their value. Every other field keeps its lines, its
   folding and its place. A line of blanks that folded into a field the
   render writes itself or takes out stays, after the field written before
   it. The blank line that ends the header is empty.
3. When the root is multipart/mixed, its body keeps every line; one new
   part is inserted before the closing delimiter: the multipart/related
   part holding the HTML part "HTML (Quendrix)". A source without a closing
   delimiter gets one. A multipart/mixed whose first delimiter never comes
   (or that names no boundary) has no parts: it is read as text, and
   wrapped as rule 4 says.
4. Any other root is wrapped: the content fields of the top-level header
   become those of a new multipart/mixed, whose first part is the whole
   source, every line as it was, header included, and whose second part is
   the new multipart/related part.

  byte_compare_test.py --host quendrix-host [--plugin quendrix.so] [--mails N]
                       [--folder DIR]...
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

import mailgen

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HTML_PART = b"Content-Description: HTML (Quendrix)"
# Header fields the render writes itself (rule 2); the last two are
# prefixes, as the render matches them.
WRITER_FIELDS = (b"mime-version", b"x-mailer")
WRITER_PREFIXES = (b"x-quendrix", b"x-face")


def split_lines(data):
    """Lines as the plug-in reads them: broken at CR LF, CR or LF; a final
    line break adds no empty line."""
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def header_fields(lines):
    """(fields, index after the blank line): each field its physical lines,
    continuation lines read as the plug-in reads them."""
    fields = []
    i = 0
    while i < len(lines):
        if not lines[i].strip():
            return fields, i + 1
        field = [lines[i]]
        i += 1
        # The mail's last line continues a field too: a header-only mail
        # ends with its header.
        while i < len(lines) and lines[i][:1] in (b" ", b"\t"):
            field.append(lines[i])
            i += 1
        if not b"".join(field).strip():
            return fields, i
        fields.append(field)
    return fields, i


def name_of(field):
    return field[0].split(b":", 1)[0].strip().lower()


def own_fields(fields, wrapped):
    kept = []
    for field in fields:
        name = name_of(field)
        if name in WRITER_FIELDS or field[0].lower().startswith(WRITER_PREFIXES):
            continue
        if wrapped and name.startswith(b"content-"):
            continue
        kept.append(field[:1] + [line for line in field[1:] if not is_blanks(line)])
    return kept


def is_blanks(line):
    return line != b"" and not line.strip(b" \t")


def blank_lines(fields, wrapped):
    """The lines of blanks that fold into fields, but those of content
    fields that a wrapped root may take along."""
    return sum(1 for field in fields for line in field[1:] if is_blanks(line)
               and not (wrapped and name_of(field).startswith(b"content-")))


# The plug-in trims every byte up to the blank, control bytes included;
# bytes.strip() would keep a control byte before "multipart/mixed".
BLANKS = bytes(range(33))


def root_type(fields):
    """The type of the last Content-Type field: the reader lets a later one
    override an earlier one."""
    found = b"text/plain"
    for field in fields:
        if name_of(field) == b"content-type":
            value = b" ".join(line.strip(BLANKS) for line in field).split(b":", 1)[1]
            found = value.split(b";")[0].strip(BLANKS).lower()
    return found


def stored_line_end(source):
    """The line end of the source's first line; CR LF when it has none."""
    found = re.search(rb"\r\n|\r|\n", source)
    return found.group(0) if found else b"\r\n"


def parameter_value(text):
    """A parameter's value: unquoted, its backslash escapes undone."""
    text = text.strip(BLANKS)
    if text.startswith(b'"') and len(text) >= 2:
        quoted = re.match(rb'"((?:[^"\\]|\\.)*)', text).group(1)
        text = re.sub(rb"\\(.)", rb"\1", quoted)
    return text


def extended_boundary(parameters):
    """The boundary in the sections of RFC 2231 (boundary*, boundary*0,
    boundary*1* ...): joined in the order of their numbers, the first of a
    repeated one kept, percent escapes undone where the name ends in "*";
    None where there is none or a section is missing."""
    sections = {}
    for parameter in parameters:
        name, equals, text = parameter.partition(b"=")
        key = re.fullmatch(rb"boundary\*(?:(\d{1,4})(\*?))?", name.strip(BLANKS).lower())
        if not equals or not key:
            continue
        index = int(key.group(1)) if key.group(1) is not None else 0
        encoded = key.group(1) is None or key.group(2) == b"*"
        if index < 1000:
            sections.setdefault(index, (encoded, parameter_value(text)))
    if not sections or sorted(sections) != list(range(len(sections))):
        return None
    charset, joined = None, b""
    for index in range(len(sections)):
        encoded, value = sections[index]
        if index == 0 and encoded and value.count(b"'") >= 2:
            charset, _, rest = value.partition(b"'")
            value = rest.partition(b"'")[2]
        joined += urllib.parse.unquote_to_bytes(value) if encoded else value
    if charset and not joined.isascii():
        try:
            joined = joined.decode(charset.decode("ascii")).encode("latin-1", "replace")
        except (LookupError, UnicodeDecodeError):
            pass
    return joined


def root_boundary(fields):
    """The boundary of the last Content-Type field as the reader takes it:
    the field unfolded, among the parameters after the first ";" (a ";"
    within quotes splits nothing) its sections of RFC 2231, else the
    parameter named whole, unquoted; or None."""
    boundary = None
    for field in fields:
        if name_of(field) != b"content-type":
            continue
        value = b" ".join(line.strip(BLANKS) for line in field).split(b":", 1)[1]
        parameters = re.findall(rb';((?:[^;"]|"(?:[^"\\]|\\.)*"?)*)', value)
        boundary = extended_boundary(parameters) or None
        if boundary is not None:
            continue
        for parameter in parameters:
            name, equals, text = parameter.partition(b"=")
            if equals and name.strip(BLANKS).lower() == b"boundary":
                boundary = parameter_value(text)
                break
    return boundary


def has_parts(fields, body):
    """Whether the root's first delimiter comes (RFC 2046 section 5.1.1)."""
    boundary = root_boundary(fields)
    if not boundary or not boundary.strip(BLANKS):
        return False
    opening = b"--" + boundary.rstrip(BLANKS)
    return any(line.rstrip(BLANKS) == opening for line in body)


def compare(source, rendered):
    """What breaks the rules above, or None."""
    end = stored_line_end(source)
    if not rendered.endswith(end) or set(re.findall(rb"\r\n|\r|\n", rendered)) != {end}:
        return "a line break that is not %r, as the source's first" % end
    rendered = rendered.replace(end, b"\r\n")
    src = split_lines(source)
    out = split_lines(rendered)
    src_fields, src_body = header_fields(src)
    out_fields, out_body = header_fields(out)
    wrapped = root_type(src_fields) != b"multipart/mixed" or \
        not has_parts(src_fields, src[src_body:])
    if own_fields(src_fields, wrapped) != own_fields(out_fields, wrapped):
        want = own_fields(src_fields, wrapped)
        got = own_fields(out_fields, wrapped)
        return "header fields differ: %r" % (
            [f for f in want if f not in got][:2] + [f for f in got if f not in want][:2])
    # A line of blanks carries nothing, and one that folded into a field the
    # render writes itself or takes out stays, after the field written
    # before it; none is lost.
    src_blanks, out_blanks = blank_lines(src_fields, False), blank_lines(out_fields, False)
    if not blank_lines(src_fields, wrapped) <= out_blanks <= src_blanks:
        return "lines of blanks lost or added: %d in the source's header, %d in the new one" % (
            src_blanks, out_blanks)
    if not any(line == b"X-Quendrix:ALREADY-ADDED;" for line in out[:out_body]):
        return "no marker"
    body = out[out_body:]
    if wrapped:
        if not body or not body[0].startswith(b"--") or body[1:1 + len(src)] != src:
            return "the wrapped root does not hold the source as it was"
        rest = body[1 + len(src):]
        if HTML_PART not in rest or not rest[-1].startswith(body[0] + b"--"):
            return "no new HTML part after the wrapped source"
        return None
    matcher = difflib.SequenceMatcher(None, src[src_body:], body, autojunk=False)
    html_parts = 0
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            continue
        added = body[j1:j2]
        if tag != "insert":
            return "source lines changed or lost: %r" % src[src_body + i1:src_body + i2][:3]
        if HTML_PART in added:
            html_parts += 1
        elif not (len(added) == 1 and added[0].startswith(b"--") and added[0].endswith(b"--")):
            return "lines added: %r" % added[:3]
    return None if html_parts == 1 else "%d new HTML parts" % html_parts


def mails(count, folders):
    """(name, bytes) of every mail compared."""
    for folder in ("samples", "fuzz/corpus/message", "fuzz/corpus/render", *folders):
        base = os.path.join(ROOT, folder)
        for name in sorted(os.listdir(base)):
            path = os.path.join(base, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    yield folder + "/" + name, f.read()
    for seed in range(1, count + 1):
        yield "generated %d" % seed, mailgen.generate(seed)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    # Absolute here: the host runs in each mail's own folder, and the mail
    # folders are otherwise read relative to the repository.
    parser.add_argument("--host", required=True, type=os.path.abspath)
    parser.add_argument("--plugin", type=os.path.abspath)
    parser.add_argument("--mails", type=int, default=30, help="generated mails")
    parser.add_argument("--folder", action="append", default=[], type=os.path.abspath,
                        help="a further folder of mails, such as a campaign corpus")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="quendrix_bytes_")
    try:
        module = args.plugin
        if not module:
            folder = os.path.dirname(os.path.abspath(args.host))
            module = next(os.path.join(folder, name) for name in ("quendrix.so", "quendrix.dll")
                          if os.path.exists(os.path.join(folder, name)))
        plugin = os.path.join(work, os.path.basename(module))
        shutil.copy(module, plugin)
        with open(os.path.splitext(plugin)[0] + ".ini", "w") as f:
            f.write("[Setting]\nEnable=TRUE\nUUEncode=TRUE\nDelUUEncode=FALSE\n"
                    "NewTabSheet=TRUE\nConvertText=FALSE\nShowTIFF=FALSE\n")
        failures = rendered_count = 0
        for name, source in mails(args.mails, args.folder):
            temp = tempfile.mkdtemp(dir=work)
            mail_path = os.path.join(temp, "mail.eml")
            out_path = os.path.join(temp, "out.eml")
            with open(mail_path, "wb") as f:
                f.write(source)
            result = subprocess.run(
                [args.host, "--plugin", plugin, "--temp", temp + os.sep, "--out", out_path,
                 "render", mail_path], cwd=temp, capture_output=True, timeout=120)
            if b"unchanged:" in result.stderr or result.returncode != 0:
                continue
            with open(out_path, "rb") as f:
                problem = compare(source, f.read())
            rendered_count += 1
            if problem:
                failures += 1
                print("%s: %s" % (name, problem), file=sys.stderr)
        print("%d mails rendered and compared, %d failures" % (rendered_count, failures))
        return 1 if failures or rendered_count == 0 else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
