/*
 * Builds synthetic mails and packs them into mbox entries. RealLookingMail and SmallMail each seed
 * one Dice with the mail's number and pass it by reference through the subject, header and body
 * helpers. The draws thus form one sequence, and an added or dropped draw changes what follows in
 * that mail but in no other. AddHeader leaves the header open and a body helper continues it with
 * Content-Type, a blank line and the body, so the header has to come first. AppendEntry then adds
 * the envelope line and the quoting that keep mails apart in the archive.
 */
#include "bench/archivegen.h"

#include <array>
#include <string_view>

#include "bench/mailgen.h"
#include "codec/velcode.h"

namespace quendrix::bench {

namespace {

// A small generator of its own per mail, so that mail n is the same
// whatever was generated before it.
class Dice {
 public:
  // The added constant gives seed 0 a non-zero start; from a zero state the shifts and XORs in
  // Next would yield zero for good.
  explicit Dice(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15u + 0x632BE59BD9B4E019u) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // A number from 0 to below limit.
  std::size_t Below(std::size_t limit) { return static_cast<std::size_t>(Next() % limit); }
  // Takes one draw whatever the outcome: with chance 15 the results 0 to 14 are true and 15 to 99
  // false.
  bool Percent(std::size_t chance) { return Below(100) < chance; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& list) {
    return list[Below(N)];
  }

 private:
  std::uint64_t state_;
};

// Each word must begin with a lowercase ASCII letter, since Sentence capitalises the first one by
// arithmetic. A sentence opening with "from" becomes "From ...", which AppendEntry has to quote
// when it starts a line.
constexpr std::array<std::string_view, 32> kWords = {
    "the",      "meeting", "report",  "about",   "tomorrow", "please",  "review", "attached",
    "thanks",   "budget",  "project", "we",      "should",   "update",  "server", "release",
    "schedule", "notes",   "from",    "weekend", "photos",   "family",  "trip",   "question",
    "invoice",  "order",   "shipped", "draft",   "comments", "minutes", "plan",   "call"};
// The forms differ on purpose for address parsing: a quoted name with a comma in it, a bare
// address, and plain names before angle brackets.
constexpr std::array<std::string_view, 8> kNames = {
    "Ann Example <ann@example.org>",    "Bob Miller <bob@example.net>",
    "\"Doe, Jane\" <jane@example.com>", "carl@lists.example.org",
    "Eva Novak <eva@example.cz>",       "Frank <frank@mail.example.de>",
    "Grace Li <grace@example.cn>",      "Hugo Martin <hugo@example.fr>"};
constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Sentence(Dice& dice) {
  std::string text;
  // 6 to 15 words, so text[0] below exists.
  const std::size_t words = 6 + dice.Below(10);
  for (std::size_t i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += dice.Pick(kWords);
  }
  text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text + ".";
}

// Text of about size bytes in lines of at most 72 characters.
std::string Paragraphs(Dice& dice, std::size_t size) {
  // Sentences are never split: a line breaks only between them, and one longer than 72 characters
  // still gets a line to itself. The pending line is not counted in text.size() and is added at
  // the end, so the result runs somewhat past size.
  std::string text;
  std::string line;
  while (text.size() < size) {
    const std::string sentence = Sentence(dice);
    if (line.size() + sentence.size() > 72) {
      text += line + "\n";
      line.clear();
      if (dice.Percent(15)) text += "\n";
    }
    if (!line.empty()) line += ' ';
    line += sentence;
  }
  return text + line + "\n";
}

std::string DateText(Dice& dice) {
  // The ranges avoid zero padding and impossible dates: days 1 to 28 exist in every month, hours
  // run from 10 to 23, minutes and seconds from 10 to 59.
  return std::string(dice.Pick(kDays)) + ", " + std::to_string(1 + dice.Below(28)) + " " +
         std::string(dice.Pick(kMonths)) + " " + std::to_string(2019 + dice.Below(8)) + " " +
         std::to_string(10 + dice.Below(14)) + ":" + std::to_string(10 + dice.Below(50)) + ":" +
         std::to_string(10 + dice.Below(50)) + " +0" + std::to_string(dice.Below(10)) + "00";
}

// Double-byte text of count characters from the rows [lead_low, lead_high]
// and columns [trail_low, trail_high], with ASCII blanks now and then.
std::string DoubleBytes(Dice& dice, std::size_t count, int lead_low, int lead_high, int trail_low,
                        int trail_high) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // The + 1 makes both bounds inclusive: 0x21 to 0x73 calls Below(83), whose largest result, 82,
    // gives 0x73. Each turn adds exactly one lead and one trail byte, so the text is 2 * count
    // bytes long.
    text += static_cast<char>(lead_low + static_cast<int>(dice.Below(lead_high - lead_low + 1)));
    text += static_cast<char>(trail_low + static_cast<int>(dice.Below(trail_high - trail_low + 1)));
  }
  return text;
}

// Japanese lines in ISO-2022-JP: hiragana between the escapes.
std::string JapaneseLines(Dice& dice, std::size_t lines) {
  std::string text;
  // Each line returns to ASCII before its line end, as ISO-2022-JP requires. With 20 to 34
  // characters and two 3-byte escapes a line is 46 to 74 bytes long.
  for (std::size_t i = 0; i < lines; ++i)
    text += "\x1b$B" + DoubleBytes(dice, 20 + dice.Below(15), 0x24, 0x24, 0x21, 0x73) + "\x1b(B\n";
  return text;
}

void AddHeader(std::string& mail, Dice& dice, std::uint64_t n, std::string_view subject) {
  // Zero to five Received fields, each folded over three lines; the leading tabs mark the
  // continuations.
  for (std::size_t hops = dice.Below(6); hops > 0; --hops) {
    mail += "Received: from mx" + std::to_string(dice.Below(90)) +
            ".example.net (mx.example.net [192.0.2." + std::to_string(dice.Below(250)) +
            "])\n\tby mail.example.org with ESMTPS id " + std::to_string(dice.Next() % 999999) +
            "\n\tfor <ann@example.org>; " + DateText(dice) + "\n";
  }
  mail += "From: " + std::string(dice.Pick(kNames)) + "\n";
  mail += "To: " + std::string(dice.Pick(kNames)) + "\n";
  if (dice.Percent(20)) mail += "Cc: " + std::string(dice.Pick(kNames)) + "\n";
  mail += "Subject: " + std::string(subject) + "\n";
  mail += "Date: " + DateText(dice) + "\n";
  mail += "Message-ID: <" + std::to_string(n) + "." + std::to_string(dice.Next() % 99999) +
          "@mail.example.org>\n";
  if (dice.Percent(30)) {
    // References runs from the older ancestor to the parent, which In-Reply-To repeats: mail 100
    // names 25, then 50.
    mail += "In-Reply-To: <" + std::to_string(n / 2) + "@mail.example.org>\nReferences: <" +
            std::to_string(n / 4) + "@mail.example.org> <" + std::to_string(n / 2) +
            "@mail.example.org>\n";
  }
  if (dice.Percent(25)) {
    mail +=
        "List-Id: Project talk <talk.lists.example.org>\nList-Unsubscribe: "
        "<mailto:talk-leave@lists.example.org>\nPrecedence: list\n";
  }
  // No blank line follows, because the Content-Type that the body helpers begin with still belongs
  // to this header.
  mail += "MIME-Version: 1.0\n";
}

std::string Subject(Dice& dice) {
  // The cut at 30 to 49 characters may fall inside a word; a shorter sentence is kept whole.
  return "Re: " + Sentence(dice).substr(0, 30 + dice.Below(20));
}

// A text body in one of the charsets a mailbox holds, with its fields.
std::string TextPart(Dice& dice, std::size_t size) {
  // Out of ten results, one each goes to Japanese, Chinese, Korean and UTF-8, two to Latin-1 and
  // four to ASCII. Every branch ends in a line end, which callers need before they add a
  // delimiter.
  switch (dice.Below(10)) {
    case 0:
      return "Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n\n" +
             JapaneseLines(dice, 3 + size / 200);
    case 1:
      // Two bytes a character make size bytes before encoding: size 1200 gives 600 characters and
      // 1,600 Base64 characters.
      return "Content-Type: text/plain; charset=GB2312\nContent-Transfer-Encoding: base64\n\n" +
             EncodeBase64(DoubleBytes(dice, size / 2, 0xB0, 0xD7, 0xA1, 0xFE)) + "\n";
    case 2:
      return "Content-Type: text/plain; charset=EUC-KR\nContent-Transfer-Encoding: 8bit\n\n" +
             DoubleBytes(dice, size / 4, 0xB0, 0xC8, 0xA1, 0xFE) + "\n";
    case 3:
    case 4:
      // Only the accented sentence needs escapes. Paragraphs yields letters, blanks, periods and
      // line ends, never an equals sign, so it is valid quoted-printable as it stands.
      return "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: "
             "quoted-printable\n\nCaf=E9 cr=E8me, =E0 bient=F4t.\n" +
             Paragraphs(dice, size);
    case 5:
      // The accented letters stand in the literal itself, so the compiler must store it as UTF-8
      // to match the declared charset.
      return "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n"
             "Grüße aus München, ça va?\n" +
             Paragraphs(dice, size);
    default: {
      std::string text = Paragraphs(dice, size);
      // A reply quoting a line that reads like an envelope.
      if (dice.Percent(20)) text += "\nFrom the minutes:\n> " + Sentence(dice) + "\n";
      return "Content-Type: text/plain; charset=us-ascii\n\n" + text;
    }
  }
}

// Both alternatives carry the same text, so the mail is about twice size. The attribute's equals
// sign is written =3D because the HTML part is quoted-printable.
std::string HtmlAlternative(Dice& dice, std::size_t size) {
  const std::string text = Paragraphs(dice, size);
  return "Content-Type: multipart/alternative; boundary=\"alt-b\"\n\n--alt-b\n"
         "Content-Type: text/plain; charset=us-ascii\n\n" +
         text +
         "\n--alt-b\nContent-Type: text/html; charset=us-ascii\n"
         "Content-Transfer-Encoding: quoted-printable\n\n<html><body><p style=3D\"margin:0\">" +
         text + "</p></body></html>\n\n--alt-b--\n";
}

// Only the leading magic is genuine; the rest is noise, so the result can be recognised by type
// but not shown as a picture. One draw seeds all the noise, so the size does not shift later
// draws.
std::string PictureBytes(Dice& dice, std::size_t size, std::string_view magic) {
  std::string bytes(magic);
  bytes += RandomBytes(size, dice.Next());
  return bytes;
}

std::string Base64Lines(std::string_view bytes) {
  std::string lines;
  AppendBase64Lines(lines, bytes, "\n");
  return lines;
}

// The delimiter is fixed, so the caller must declare the boundary mix-b, pass a mail that ends in
// a line end, and write the closing delimiter after the last attachment.
void AddAttachment(std::string& mail, std::string_view type, const std::string& name,
                   std::string_view bytes) {
  mail += "--mix-b\nContent-Type: " + std::string(type) + "; name=\"" + name +
          "\"\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"" +
          name + "\"\n\n" + Base64Lines(bytes) + "\n";
}

// multipart/mixed: a text and one or two pictures, sometimes a PDF too.
std::string PictureMail(Dice& dice, std::uint64_t n) {
  std::string mail = "Content-Type: multipart/mixed; boundary=\"mix-b\"\n\n--mix-b\n" +
                     TextPart(dice, 300 + dice.Below(1500));
  // Counts down, so with two pictures mail 7 holds photo7-2 before photo7-1.
  for (std::size_t i = 1 + dice.Below(2); i > 0; --i) {
    const std::size_t size = 3000 + dice.Below(60000);
    const std::string name = "photo" + std::to_string(n) + "-" + std::to_string(i);
    if (dice.Percent(50)) {
      AddAttachment(mail, "image/jpeg", name + ".jpg",
                    PictureBytes(dice, size, "\xFF\xD8\xFF\xE0"));
    } else {
      AddAttachment(mail, "image/png", name + ".png",
                    PictureBytes(dice, size, "\x89PNG\r\n\x1a\n"));
    }
  }
  if (dice.Percent(20))
    AddAttachment(mail, "application/pdf", "scan.pdf", PictureBytes(dice, 40000, "%PDF-1.4\n"));
  return mail + "--mix-b--\n";
}

// Plain text with a UU-encoded GIF inside, as old mailers sent them.
std::string UUMail(Dice& dice, std::uint64_t n) {
  // No MIME field announces this picture; a reader finds it only by the begin line within the
  // text.
  std::string mail = "Content-Type: text/plain; charset=us-ascii\n\n" + Paragraphs(dice, 400) +
                     "\nbegin 644 old" + std::to_string(n) + ".gif\n";
  AppendUULines(mail, PictureBytes(dice, 3000 + dice.Below(20000), "GIF89a"), "\n");
  return mail + "\n" + Sentence(dice) + "\n";
}

// The signature is random and not computed from the signed part: the mail has the structure of a
// signed one but cannot verify.
std::string SignedMail(Dice& dice) {
  return "Content-Type: multipart/signed; protocol=\"application/pkcs7-signature\"; "
         "micalg=sha-256; boundary=\"sig-b\"\n\n--sig-b\n" +
         TextPart(dice, 800) +
         "\n--sig-b\nContent-Type: application/pkcs7-signature; name=\"smime.p7s\"\n"
         "Content-Transfer-Encoding: base64\n\n" +
         Base64Lines(RandomBytes(2400, dice.Next())) + "\n--sig-b--\n";
}

std::string ForwardMail(Dice& dice) {
  // The blank line after message/rfc822 ends the part's own fields; the From, Subject and Date
  // after it are the header of the inner mail.
  return "Content-Type: multipart/mixed; boundary=\"fwd-b\"\n\n--fwd-b\nContent-Type: "
         "text/plain\n\nForwarded below.\n\n--fwd-b\nContent-Type: message/rfc822\n\nFrom: " +
         std::string(dice.Pick(kNames)) + "\nSubject: " + Sentence(dice) +
         "\nDate: " + DateText(dice) + "\n\n" + Paragraphs(dice, 1200) + "\n--fwd-b--\n";
}

std::string EncodedSubject(Dice& dice, std::size_t kind) {
  // Eight characters and two escapes are 22 bytes, or 32 Base64 characters; the whole encoded word
  // has 50, within the 75 that RFC 2047 allows.
  if (kind == 0)
    return "=?ISO-2022-JP?B?" +
           EncodeBase64("\x1b$B" + DoubleBytes(dice, 8, 0x24, 0x24, 0x21, 0x73) + "\x1b(B") + "?=";
  // In Q encoding the underscore stands for a blank.
  if (kind == 1) return "=?UTF-8?Q?Caf=C3=A9_" + std::string(dice.Pick(kWords)) + "?=";
  return Subject(dice);
}

}  // namespace

std::string RealLookingMail(std::uint64_t n) {
  Dice dice(n);
  std::string mail;
  // Drawn before anything else, so the kind depends on n alone and stays put when AddHeader
  // changes. The limits below give 7% pictures, 1% UU, 3% signed, 2% forwarded, 22% HTML and 65%
  // plain text parts.
  const std::size_t kind = dice.Below(100);
  AddHeader(mail, dice, n, EncodedSubject(dice, dice.Below(8)));
  if (kind < 7) {
    mail += PictureMail(dice, n);
  } else if (kind < 8) {
    mail += UUMail(dice, n);
  } else if (kind < 11) {
    mail += SignedMail(dice);
  } else if (kind < 13) {
    mail += ForwardMail(dice);
  } else if (kind < 35) {
    mail += HtmlAlternative(dice, 800 + dice.Below(5000));
  } else {
    // Usually 300 to 3,299 as the size; one time in twenty the upper end rises to 12,299.
    mail += TextPart(dice, 300 + dice.Below(dice.Percent(5) ? 12000 : 3000));
  }
  return mail;
}

std::string SmallMail(std::uint64_t n) {
  Dice dice(n);
  std::string mail;
  AddHeader(mail, dice, n, Subject(dice));
  // Mail 0 counts as a tenth one too. The picture mails get a shorter text, 1200 instead of 2000,
  // to make room for the attachment.
  if (n % 10 != 0) return mail + "Content-Type: text/plain\n\n" + Paragraphs(dice, 2000);
  mail +=
      "Content-Type: multipart/mixed; boundary=\"mix-b\"\n\n--mix-b\nContent-Type: "
      "text/plain\n\n" +
      Paragraphs(dice, 1200);
  AddAttachment(mail, "image/gif", "dot" + std::to_string(n) + ".gif",
                PictureBytes(dice, 1000, "GIF89a"));
  return mail + "--mix-b--\n";
}

std::string EnvelopeLine(std::uint64_t n) {
  // The offset keeps the envelope's draws apart from those that built mail n itself.
  Dice dice(n + 7);
  return "From sender" + std::to_string(n % 97) + "@example.org " + std::string(dice.Pick(kDays)) +
         " " + std::string(dice.Pick(kMonths)) + " " + std::to_string(1 + dice.Below(28)) +
         " 09:" + std::to_string(10 + dice.Below(50)) + ":00 2026";
}

void AppendEntry(std::string& archive, std::uint64_t n, const std::string& mail) {
  archive += EnvelopeLine(n);
  archive += '\n';
  std::size_t start = 0;
  while (start < mail.size()) {
    std::size_t end = mail.find('\n', start);
    // The line keeps its line end; a last line without one runs to the end of the mail.
    end = end == std::string::npos ? mail.size() : end + 1;
    const std::string_view line = std::string_view(mail).substr(start, end - start);
    std::size_t marks = 0;
    while (marks < line.size() && line[marks] == '>') ++marks;
    // Lines already quoted get one more mark, so a reader can undo it by removing one: "From a"
    // becomes ">From a" and ">From a" becomes ">>From a". A "From:" field does not match, as a
    // colon follows the word.
    if (line.substr(marks, 5) == "From ") archive += '>';
    archive.append(line);
    start = end;
  }
  // Completes an unfinished last line, so that the next line end makes a truly blank line: "ab" is
  // stored as "ab", then an empty line. An empty mail leaves just the envelope and the blank line.
  if (!mail.empty() && mail.back() != '\n') archive += '\n';
  archive += '\n';
}

}  // namespace quendrix::bench
