"""Random but well-formed mails from a seed, for the differential test.

A mail mixes nested multiparts (with preambles and epilogues), attached
messages, text in several charsets and transfer encodings, pictures (some
with hostile names, some with none; attached, inline or with no disposition,
with Content-IDs that the mail's HTML names or not) and UU-encoded pictures
inside 7bit plain text. Each generated mail comes with what a reader must
find in it: the pictures that the render writes to files (name and bytes).
"""

import base64
import binascii
import quopri
import random

CHARSETS = {
    "us-ascii": "plain ASCII text only",
    "utf-8": "grüße € ж 漢字 ok",
    "iso-8859-1": "façade naïve déjà",
    "iso-8859-2": "łódź śląsk żółw",
    "koi8-r": "привет мир",
    "shift_jis": "こんにちは 世界",
}
WORDS = ("mail picture hello the quick brown fox jumps over lazy dog "
         "attached photo scan holiday report meeting lunch").split()
MAGIC = {"png": b"\x89PNG\r\n\x1a\n", "gif": b"GIF89a", "jpg": b"\xff\xd8\xff\xe0",
         "jpeg": b"\xff\xd8\xff\xe1", "bmp": b"BM"}
# Names a careless plug-in would write outside its folder, or that Windows
# cannot create as they stand. Each is used at most once per mail, since the
# file they become is not known beforehand.
HOSTILE = ["../../escape.png", "..\\..\\escape2.gif", "/etc/abs.jpg", "C:\\Windows\\drive.jpg",
           "CON.jpg", "aux.png", "a:b.gif", "what?.png", "star*.jpg", "pipe|x.gif",
           "quote\".png", "trailing dot.png.", "trailing space.jpg ", "tab\tname.png",
           "x" * 300 + ".jpg", "dir/sub/deep.png", ".png", "lt<gt>.gif"]


class Mail:
    """The mail being built and what it must yield."""

    def __init__(self, rng):
        self.rng = rng
        self.pictures = []  # (name, bytes, safe): safe names keep their name
        self.hostile = list(HOSTILE)
        rng.shuffle(self.hostile)
        self.count = 0
        # Content-IDs an HTML part may name, before or after their picture;
        # those it names, and the pictures that may be left to the HTML.
        self.cids = ["pic%d.%d@Example.ORG" % (i, rng.getrandbits(16))
                     for i in range(rng.randint(1, 3))]
        self.named = set()
        self.taken = set()
        self.showable = []  # (index in pictures, cid)

    def unique(self):
        self.count += 1
        return self.count


def text_line(rng, charset):
    words = [rng.choice(WORDS) for _ in range(rng.randint(1, 12))]
    if charset != "us-ascii" and rng.random() < 0.5:
        words.insert(rng.randint(0, len(words)), CHARSETS[charset])
    return " ".join(words)


def picture_bytes(rng, ext):
    body = bytes(rng.getrandbits(8) for _ in range(rng.choice([0, 1, 2, 45, 57, 300, 1500])))
    return MAGIC.get(ext.lower(), b"") + body


def encoded_body(rng, data, cte):
    """The body lines of data in the transfer encoding cte."""
    if cte == "base64":
        text = base64.b64encode(data).decode("ascii")
        width = rng.choice([76, 64, 72])
        return [text[i:i + width] for i in range(0, len(text), width)] or [""]
    if cte == "quoted-printable":
        return quopri.encodestring(data).decode("ascii").split("\n")
    return data.decode("latin-1").split("\n")


def uu_block(mail, name, data):
    lines = ["begin 644 " + name]
    for i in range(0, len(data), 45):
        lines.append(binascii.b2a_uu(data[i:i + 45]).decode("ascii").rstrip("\n"))
    lines += ["`", "end"]
    return lines


def text_part(mail, depth):
    rng = mail.rng
    charset = rng.choice(list(CHARSETS))
    subtype = rng.choice(["plain", "plain", "html"])
    ctes = ["7bit", "quoted-printable", "base64"] if charset == "us-ascii" else \
        ["8bit", "quoted-printable", "base64"]
    cte = rng.choice(ctes)
    lines = [text_line(rng, charset) for _ in range(rng.randint(1, 6))]
    if subtype == "html":
        for cid in mail.cids:
            if rng.random() < 0.7:
                mail.named.add(cid)
                lines.append('<p><img src="%s"></p>' % cid_url(rng, cid))
    # The UU scan reads 7bit plain text as it stands; other encodings hide it.
    if subtype == "plain" and cte == "7bit" and rng.random() < 0.5:
        for _ in range(rng.randint(1, 2)):
            ext = rng.choice(["gif", "png", "jpg"])
            name = "uu%d.%s" % (mail.unique(), ext)
            data = picture_bytes(rng, ext)
            mail.pictures.append((name, data, True))
            lines += [""] + uu_block(mail, name, data) + [text_line(rng, charset)]
    body = ("\n".join(lines) + "\n").encode(charset)
    header = ["Content-Type: text/%s; charset=%s" % (subtype, charset),
              "Content-Transfer-Encoding: " + cte]
    return header, encoded_body(rng, body, cte)


def cid_url(rng, cid):
    """A cid: URL naming cid as RFC 2392 allows: the scheme in any case,
    an escaped "@", the domain in another case."""
    local, domain = cid.rsplit("@", 1)
    return rng.choice(["cid:%s@%s" % (local, domain), "CID:%s%%40%s" % (local, domain),
                       "cid:%s@%s" % (local, domain.lower())])


def picture_name(mail, ext):
    rng = mail.rng
    if mail.hostile and rng.random() < 0.3:
        return mail.hostile.pop(), False
    return "pic%d %s.%s" % (mail.unique(), rng.choice(["a", "B", "photo"]), ext), True


def name_parameters(rng, name):
    """The name in the header: quoted, or as an encoded word when not ASCII-safe."""
    if '"' in name or "\\" in name or not name.isascii() or len(name) > 200:
        word = base64.b64encode(name.encode("utf-8")).decode("ascii")
        return '"=?utf-8?B?%s?="' % word
    return '"%s"' % name


def picture_part(mail, depth):
    rng = mail.rng
    ext = rng.choice(["png", "gif", "jpg", "jpeg", "JPG", "bmp", "tif"])
    name, safe = picture_name(mail, ext)
    data = picture_bytes(rng, ext if ext != "JPG" else "jpg")
    ctype = rng.choice(["image/" + ext.lower(), "application/octet-stream"])
    if not name.lower().endswith("." + ext.lower()) and ctype == "application/octet-stream":
        ctype = "image/" + ext.lower()  # a hostile name may lack the extension
    quoted = name_parameters(rng, name)
    with_cid = rng.random() < 0.3
    disposition = rng.choice(["inline", "", "attachment"] if with_cid else
                             ["inline", "", "attachment", "attachment"])
    unnamed = ctype.startswith("image/") and rng.random() < 0.1
    header = ["Content-Type: %s" % ctype if unnamed else
              "Content-Type: %s; name=%s" % (ctype, quoted),
              "Content-Transfer-Encoding: base64"]
    if disposition:
        header.append("Content-Disposition: " + disposition +
                      ("" if unnamed else "; filename=" + quoted))
    cid = None
    if with_cid:
        free = [c for c in mail.cids if c not in mail.taken]
        cid = rng.choice(free) if free and rng.random() < 0.8 else "cid%d@example" % mail.unique()
        mail.taken.add(cid)
        header.append("Content-ID: <%s>" % cid)
    # A picture without a name takes its Content-ID's, or "picture-N": only
    # its bytes are sure here. A TIFF gets no file.
    tiff = ctype in ("image/tif", "image/tiff") if unnamed else \
        name.lower().rstrip(". ").endswith((".tif", ".tiff"))
    if not tiff:
        if cid and disposition != "attachment":
            mail.showable.append((len(mail.pictures), cid))
        mail.pictures.append((name, data, safe and not unnamed))
    return header, encoded_body(rng, data, "base64")


def other_attachment(mail, depth):
    rng = mail.rng
    data = bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 400)))
    name = "document%d.pdf" % mail.unique()
    header = ["Content-Type: application/pdf; name=\"%s\"" % name,
              "Content-Transfer-Encoding: base64",
              "Content-Disposition: attachment; filename=\"%s\"" % name]
    return header, encoded_body(rng, data, "base64")


def message_part(mail, depth):
    inner = top_header(mail) + entity(mail, depth + 1)
    return ["Content-Type: message/rfc822"], inner


def multipart(mail, depth):
    rng = mail.rng
    boundary = "=_b%d_%d" % (mail.unique(), rng.getrandbits(32))
    subtype = rng.choice(["mixed", "alternative", "related"])
    lines = []
    if rng.random() < 0.5:
        lines += ["This is a multi-part message in MIME format.", ""]
    for _ in range(rng.randint(1, 4)):
        lines.append("--" + boundary)
        lines += entity(mail, depth + 1)
    lines.append("--" + boundary + "--")
    if rng.random() < 0.5:
        lines += ["", "epilogue " + text_line(rng, "us-ascii")]
    return ['Content-Type: multipart/%s; boundary="%s"' % (subtype, boundary)], lines


def entity(mail, depth):
    """Header lines, a blank line and the body of one part."""
    rng = mail.rng
    kinds = [text_part, picture_part, picture_part, other_attachment]
    if depth == 0:
        kinds = [multipart] * 4 + [text_part, message_part]
    elif depth < 4:
        kinds += [multipart, multipart, message_part]
    header, body = rng.choice(kinds)(mail, depth)
    return header + [""] + body


def top_header(mail):
    n = mail.unique()
    return ["From: Sender %d <sender%d@example.org>" % (n, n),
            "To: receiver@example.org",
            "Subject: differential mail %d" % n,
            "Date: Mon, 1 Jan 2024 12:00:00 +0000",
            "Message-ID: <m%d@example.org>" % n,
            "MIME-Version: 1.0"]


def generate(seed):
    """A mail as bytes with CR LF line ends, and the pictures it must yield."""
    mail = Mail(random.Random(seed))
    lines = top_header(mail) + entity(mail, 0)
    shown_by_html = {index for index, cid in mail.showable if cid in mail.named}
    pictures = [p for i, p in enumerate(mail.pictures) if i not in shown_by_html]
    return ("\r\n".join(lines) + "\r\n").encode("latin-1"), pictures
