// A whole mail through the MIME model: split into lines, decomposed, every
// part decoded and encoded again, composed and joined back into text. Cases:
// a 30 MB mail with several Base64 attachments, and mails of many small
// parts at two sizes (equal throughput shows linear cost). Each is measured
// next to a plain memcpy of the same 30 MB in the same run. A mail of
// everyday size is read (DecodeMessage) next to only cutting it into lines.
//
// Peak memory: the 30 MB case reports peak_x_mail, the growth of the
// process's peak resident set during one round trip divided by the mail's
// size (read from /proc/self/status where there is one; absent elsewhere).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/mailgen.h"
#include "bench/measure.h"
#include "codec/velcode.h"
#include "mime/mimemess.h"

namespace quendrix {
namespace {

constexpr std::size_t kAttachments = 4;
constexpr std::size_t kAttachmentBytes = 5'500'000;  // 4 x 7.4 MB of Base64

std::string Header(const std::string& boundary) {
  return "From: Ann Example <ann@example.org>\r\nTo: bob@example.net\r\n"
         "Subject: Pictures\r\nDate: Sun, 5 Jan 2003 14:03:09 +0000\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed;\r\n boundary=\"" +
         boundary + "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n";
}

// About 30 MB: a short text part and kAttachments Base64 pictures.
const std::string& LargeMail() {
  static const std::string mail = [] {
    std::string text = Header("big-boundary");
    text.reserve(32u << 20);
    text +=
        "--big-boundary\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\nThe pictures, as promised. "
        "Caf=E9 at ten.\r\n\r\n";
    for (std::size_t i = 0; i < kAttachments; ++i) {
      text += "--big-boundary\r\nContent-Type: image/jpeg; name=\"p" + std::to_string(i) +
              ".jpg\"\r\nContent-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment; filename=\"p" +
              std::to_string(i) + ".jpg\"\r\n\r\n";
      bench::AppendBase64Lines(text, bench::RandomBytes(kAttachmentBytes, 7 + i));
      text += "\r\n";
    }
    text += "--big-boundary--\r\n";
    return text;
  }();
  return mail;
}

// parts small text parts, alternately 7bit and quoted-printable.
std::string ManyPartsMail(int parts) {
  std::string text = Header("many");
  for (int i = 0; i < parts; ++i) {
    text += "--many\r\nContent-Type: text/plain; charset=us-ascii\r\n";
    text += i % 2 ? "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                  : "Content-Transfer-Encoding: 7bit\r\n\r\n";
    text += "Part " + std::to_string(i) + " says hello=2C world.\r\nSecond line.\r\n\r\n";
  }
  text += "--many--\r\n";
  return text;
}

// Text in, text out: everything a render does to a mail but the rendering.
std::string RoundTrip(const std::string& source) {
  TMimeMess mess;
  mess.Lines.SetText(source);
  mess.DecodeMessage();
  mess.MessagePart.OnWalkPart = [](TMimePart& part) {
    part.DecodePart();
    part.EncodePart();
  };
  mess.MessagePart.WalkPart();
  mess.EncodeMessage();
  return mess.Lines.Text();
}

// The growth of the peak resident set over one round trip. Writing "5" to
// clear_refs resets the peak to the current size (Linux 4.0 and later).
void ReportPeakMemory(benchmark::State& state, const std::string& mail) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const long long before = bench::StatusBytes("VmRSS:");
  benchmark::DoNotOptimize(RoundTrip(mail));
  const long long peak = bench::StatusBytes("VmHWM:");
  if (before < 0 || peak < 0) return;
  state.counters["peak_x_mail"] =
      static_cast<double>(peak - before) / static_cast<double>(mail.size());
}

void BM_MemcpyMail(benchmark::State& state) {
  const std::string& mail = LargeMail();
  std::string copy(mail.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), mail.data(), mail.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mail.size()));
}
BENCHMARK(BM_MemcpyMail)->Unit(benchmark::kMillisecond);

void BM_LargeMailRoundTrip(benchmark::State& state) {
  const std::string& mail = LargeMail();
  // First, while the heap holds nothing that earlier rounds freed.
  ReportPeakMemory(state, mail);
  for (auto _ : state) benchmark::DoNotOptimize(RoundTrip(mail));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mail.size()));
  state.counters["mail_MB"] = static_cast<double>(mail.size()) / 1e6;
}
BENCHMARK(BM_LargeMailRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);

// DecodeMessage alone, the mail cut into lines first.
void DecodeOnly(benchmark::State& state, const std::string& mail) {
  for (auto _ : state) {
    TMimeMess mess;
    mess.Lines.SetText(mail);
    mess.DecodeMessage();
    benchmark::DoNotOptimize(mess.MessagePart.GetSubPartCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mail.size()));
}

void BM_LargeMailDecodeOnly(benchmark::State& state) {
  DecodeOnly(state, LargeMail());
}
BENCHMARK(BM_LargeMailDecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// A mail of everyday size whose header carries what costs to decode:
// encoded words, address lists, a date, and the Received lines a server
// adds. Most mails a render reads go back unchanged, so reading one is
// most of the work done on it.
const std::string& TypicalMail() {
  static const std::string mail = [] {
    std::string text;
    for (int i = 0; i < 8; ++i)
      text += "Received: from relay" + std::to_string(i) +
              ".example.net (relay.example.net [192.0.2." + std::to_string(i) +
              "])\r\n\tby mx.example.org with ESMTPS id 4F2A" + std::to_string(i) +
              "\r\n\tfor <bob@example.org>; Sun, 5 Jan 2003 14:03:09 +0000\r\n";
    text +=
        "From: =?UTF-8?Q?Andr=C3=A9_Ex=C3=A4mple?= <andre@example.org>\r\n"
        "To: Bob <bob@example.org>, \"Doe, Jane\" <jane@example.org>, carl@example.org,\r\n"
        " =?ISO-8859-1?Q?J=F6rg?= <joerg@example.org>, dora@example.org\r\n"
        "Cc: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro@example.jp>, eve@example.org\r\n"
        "Subject: =?UTF-8?Q?Caf=C3=A9_tomorrow=3F_The_pictures_from_the_trip?=\r\n"
        "Date: Sun, 5 Jan 2003 14:03:09 +0100\r\n"
        "Message-ID: <20030105140309.4F2A@example.org>\r\n"
        "Organization: =?ISO-8859-1?Q?Caf=E9_Ltd?=\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: 8bit\r\n\r\n";
    while (text.size() < 6000) text += "A line of the letter, as people write them to friends.\r\n";
    return text;
  }();
  return mail;
}

// The baseline: the same mail cut into lines and nothing more.
void BM_TypicalMailSplitOnly(benchmark::State& state) {
  const std::string& mail = TypicalMail();
  for (auto _ : state) {
    TLineList lines;
    lines.SetText(mail);
    benchmark::DoNotOptimize(lines.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mail.size()));
}
BENCHMARK(BM_TypicalMailSplitOnly);

void BM_TypicalMailDecodeOnly(benchmark::State& state) {
  DecodeOnly(state, TypicalMail());
}
BENCHMARK(BM_TypicalMailDecodeOnly);

void BM_ManyPartsRoundTrip(benchmark::State& state) {
  const std::string mail = ManyPartsMail(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(RoundTrip(mail));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mail.size()));
}
BENCHMARK(BM_ManyPartsRoundTrip)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quendrix
