// The header of a generated mail: its top-level fields in the forms and
// orders real mailers write, and where the content fields go among them.
#include <utility>

#include "tests/mailgen/mailgen_internal.h"

namespace quendrix::mailgen {

namespace {

// The third member stays empty here; XFace is the one that fills it, with the text in its unfolded
// form.
TField Ordinary(std::string text) {
  return {std::move(text), TTopField::kOrdinary, {}};
}

// One to three mailboxes. The further ones get numbers derived from n, so that they differ from
// the first: n = 3 gives 3, 31 and 32.
std::string Addresses(TChoices& c, int n) {
  std::string list = Mailbox(c, n);
  const int more = c.Below(3);
  for (int k = 1; k <= more; ++k) list += ", " + Mailbox(c, n * 10 + k);
  return list;
}

// An X-Face value: printable characters in groups, one line per group.
TField XFace(TChoices& c) {
  // The groups are kept apart because they are joined twice, once folded for the mail and once
  // with blanks for the restored form.
  std::vector<std::string> groups;
  const int count = c.Between(1, 3);
  for (int k = 0; k < count; ++k) {
    std::string group;
    const int size = c.Between(20, 70);
    // 33 to 126 leaves out the blank and the control characters, so the folds are the only white
    // space within the value.
    for (int i = 0; i < size; ++i) group += static_cast<char>(c.Between(33, 126));
    groups.push_back(group);
  }
  std::string text = "X-Face: ";
  std::string value;
  for (std::size_t k = 0; k < groups.size(); ++k) value += (k > 0 ? "\r\n " : "") + groups[k];
  text += value;
  // The form after unfolding: no blank after the colon and one blank where a line was folded.
  // Groups "ab" and "cd" are sent as "X-Face: ab", a line break and " cd", and restored as
  // "X-Face:ab cd".
  std::string restored = "X-Face:";
  for (std::size_t k = 0; k < groups.size(); ++k) restored += (k > 0 ? " " : "") + groups[k];
  return {text, TTopField::kXFace, restored};
}

// Called first by TopFields, so these fields stand above From unless the later swap moves one.
void AddTrace(TChoices& c, TFields& fields, int n) {
  if (c.Chance(30))
    fields.push_back(Ordinary("Return-Path: <user" + std::to_string(n) + "@example.org>"));
  const int received = c.Below(4);
  for (int k = 0; k < received; ++k) {
    fields.push_back(Ordinary("Received: from mail" + std::to_string(k) +
                              ".example.org (mail.example.org [192.0.2." + std::to_string(k + 1) +
                              "]) by mx.example.net (Postfix) with ESMTPS id 4Q" +
                              std::to_string(n) + "x; " + DateText(c)));
  }
  if (c.Chance(10)) {
    // The hash and the first part of the signature are drawn in statements of their own, which
    // leaves one draw in the sum below and so a fixed order. 60 bytes divide by three, so the
    // first part ends without padding and the base64 value can go on after the blank.
    const std::string body_hash = Base64(c.Bytes(32));
    const std::string signature = Base64(c.Bytes(60)) + " ";
    fields.push_back(Ordinary(
        "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.org; s=sel; t=1700000000; "
        "h=from:to:subject:date:message-id; bh=" +
        body_hash + "; b=" + signature + Base64(c.Bytes(30))));
  }
}

// Each oddity is drawn for itself, so a mail may have none or several, in this order.
void AddOddities(TChoices& c, TFields& fields, int n) {
  if (c.Chance(5)) {
    // The same name twice with different values, so that losing one or changing their order can be
    // noticed.
    fields.push_back(Ordinary("X-Dup: first of two"));
    fields.push_back(Ordinary("X-Dup: second of two"));
  }
  if (c.Chance(3)) fields.push_back(Ordinary("X-Empty:"));
  if (c.Chance(3)) fields.push_back(Ordinary("X-Old-Style : a blank before the colon"));
  if (c.Chance(5)) fields.push_back(XFace(c));
  if (c.Chance(5)) {
    fields.push_back(Ordinary(
        "X-Spam-Status: No, score=-2.9 required=5.0 tests=ALL_TRUSTED,BAYES_00,DKIM_SIGNED, "
        "DKIM_VALID,HTML_MESSAGE autolearn=ham autolearn_force=no version=3.4.6 id " +
        std::to_string(n)));
  }
  if (c.Chance(5)) fields.push_back(Ordinary("Content-Language: ja-JP"));
  if (c.Chance(5))
    fields.push_back(
        Ordinary("Thread-Topic: " + EncodedWord("utf-8", 'B', "\xE5\x86\x99\xE7\x9C\x9F")));
  if (c.Chance(10)) fields.push_back(Ordinary("X-Priority: 3 (Normal)"));
}

}  // namespace

// Draws each field on its own, so nearly any of them can be missing and the list may even be
// empty. The numbers n to n + 5 keep the mailboxes of the different fields apart. The content
// fields are not made here; AddContentFields puts them in.
TFields TopFields(TChoices& c, int n) {
  TFields fields;
  const std::string number = std::to_string(n);
  AddTrace(c, fields, n);
  // A negated chance marks a field that is usually there: here the draw decides on leaving it out.
  if (!c.Chance(5)) fields.push_back(Ordinary("From: " + Mailbox(c, n)));
  if (c.Chance(5)) fields.push_back(Ordinary("Sender: " + Mailbox(c, n + 1)));
  if (!c.Chance(10)) fields.push_back(Ordinary("To: " + Addresses(c, n + 2)));
  // Independent of the To above, so a mail can have two To fields, one or none.
  if (c.Chance(5)) fields.push_back(Ordinary("To: " + Addresses(c, n + 3)));
  if (c.Chance(20)) fields.push_back(Ordinary("Cc: " + Addresses(c, n + 4)));
  if (c.Chance(10)) fields.push_back(Ordinary("Reply-To: " + Mailbox(c, n + 5)));
  if (!c.Chance(5)) {
    const std::string subject = Subject(c, n);
    // An empty subject is written without a blank after the colon, so the line does not end in
    // white space.
    fields.push_back(Ordinary(subject.empty() ? "Subject:" : "Subject: " + subject));
  }
  if (!c.Chance(10)) fields.push_back(Ordinary("Date: " + DateText(c)));
  if (!c.Chance(10)) fields.push_back(Ordinary("Message-ID: <m" + number + ".x@example.org>"));
  if (c.Chance(15)) {
    fields.push_back(Ordinary("In-Reply-To: <r" + number + "@example.org>"));
    fields.push_back(Ordinary("References: <a" + number + "@example.org> <b" + number +
                              "@example.org> <c" + number + "@example.org> <r" + number +
                              "@example.org>"));
  }
  if (!c.Chance(10)) {
    // MIME-Version and X-Mailer get the kind kWriter because the message writer has lines of its
    // own for both.
    fields.push_back({c.Chance(80) ? "MIME-Version: 1.0" : "MIME-Version: 1.0 (Mac OS X Mail 16.0)",
                      TTopField::kWriter,
                      {}});
  }
  if (c.Chance(30))
    fields.push_back({"X-Mailer: Generated Mailer " + number, TTopField::kWriter, {}});
  if (c.Chance(20)) fields.push_back(Ordinary("User-Agent: Mozilla Thunderbird"));
  AddOddities(c, fields, n);
  // Now and then a field out of its usual place.
  if (fields.size() > 2 && c.Chance(20)) {
    // Both positions may be the same, and then nothing moves. They are drawn in two statements to
    // keep the order of the choices fixed. The swap can also part the two X-Dup fields or turn
    // them round.
    const std::size_t a = static_cast<std::size_t>(c.Below(static_cast<int>(fields.size())));
    const std::size_t b = static_cast<std::size_t>(c.Below(static_cast<int>(fields.size())));
    std::swap(fields[a], fields[b]);
  }
  return fields;
}

// The header of a mail inside a mail. From, To, Subject and Date are always there and in this
// order, and every field is ordinary, MIME-Version too. Nothing is swapped.
TFields MessageFields(TChoices& c, int n) {
  TFields fields;
  fields.push_back(Ordinary("From: " + Mailbox(c, n)));
  fields.push_back(Ordinary("To: " + Mailbox(c, n + 1)));
  fields.push_back(Ordinary("Subject: " + Subject(c, n)));
  fields.push_back(Ordinary("Date: " + DateText(c)));
  if (c.Chance(70))
    fields.push_back(Ordinary("Message-ID: <inner" + std::to_string(n) + "@example.org>"));
  if (c.Chance(70)) fields.push_back(Ordinary("MIME-Version: 1.0"));
  return fields;
}

// Puts the content fields in as one block, in the order given. Below the top level, they go to the
// end as ordinary fields and no choice is drawn.
void AddContentFields(TChoices& c, TFields& fields, const std::vector<std::string>& content,
                      bool top) {
  TFields added;
  for (const std::string& text : content)
    added.push_back({text, top ? TTopField::kContent : TTopField::kOrdinary, {}});
  // The copy goes to the end of the block: A, B, C becomes A, B, C, A. The standard lets push_back
  // take an element of the same vector, even when it has to grow.
  if (top && !added.empty() && c.Chance(3)) added.push_back(added.front());  // said twice
  std::size_t at = fields.size();
  // The + 1 makes the end a possible place too: with three fields, the block can go to 0, 1, 2 or
  // 3.
  if (top && !fields.empty() && c.Chance(30))
    at = static_cast<std::size_t>(c.Below(static_cast<int>(fields.size()) + 1));
  fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

}  // namespace quendrix::mailgen
