// Damaged and hostile mails: whatever the bytes, decoding, body coding and
// encoding finish without touching memory they do not own (run under ASan).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mime/mimemess.h"
#include "tests/mime/mime_samples.h"
#include "util/calendar.h"

namespace quendrix {
namespace {

// Text in, text out, with every part decoded and encoded on the way.
void Churn(const std::string& source) {
  TMimeMess mess;
  mess.Lines.SetText(source);
  try {
    mess.DecodeMessage();
  } catch (const EConvertError&) {
    return;  // a date the calendar does not have: the one failure that travels
  }
  mess.MessagePart.OnWalkPart = [](TMimePart& part) {
    part.DecodePart();
    part.EncodePart();
  };
  mess.MessagePart.WalkPart();
  mess.EncodeMessage();
  TMimeMess again;
  again.Lines = mess.Lines;
  try {
    again.DecodeMessage();
  } catch (const EConvertError&) {
  }
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // A copy of text with a few bytes replaced, deleted or duplicated, biased
  // towards the bytes that steer the parser.
  std::string Mutate(const std::string& text) {
    static constexpr char kSteering[] = "-\r\n:;\"= \t\x80\xFF?";
    std::string out = text;
    const int edits = 1 + static_cast<int>(Next() % 8);
    for (int i = 0; i < edits && !out.empty(); ++i) {
      const std::size_t at = Next() % out.size();
      switch (Next() % 4) {
        case 0:
          out[at] = kSteering[Next() % (sizeof kSteering - 1)];
          break;
        case 1:
          out.erase(at, 1 + Next() % 16);
          break;
        case 2:
          out.insert(at, out.substr(at, Next() % 64));
          break;
        default:
          out[at] = static_cast<char>(Next());
          break;
      }
    }
    return out;
  }

 private:
  std::uint64_t state_;
};

TEST(MimeMessHostile, MutatedFixturesNeverCrash) {
  Mutator mutator(42);
  for (const char* sample : {"multipart-preamble-epilogue.eml", "nested-alternative-in-mixed.eml",
                             "message-rfc822-attached.eml", "multipart-no-closing-delimiter.eml",
                             "delimiter-trailing-blanks.eml", "uu-picture-in-text.eml",
                             "folded-headers-plain-text.eml"}) {
    const std::string original = testing::ReadSample(sample);
    ASSERT_FALSE(original.empty()) << sample;
    for (int round = 0; round < 300; ++round) Churn(mutator.Mutate(original));
  }
}

TEST(MimeMessHostile, OddShapesNeverCrash) {
  const std::string cases[] = {
      "",
      "\r\n",
      ":",
      "Content-Type:",
      "Content-Type: multipart/mixed\r\n\r\n--\r\n--\r\n",
      "Content-Type: multipart/mixed; boundary=\"\"\r\n\r\n----\r\n",
      "Content-Type: multipart/mixed; boundary=a\r\n",
      "Content-Type: message/rfc822\r\n",
      "Content-Type: message/rfc822\r\n\r\n\r\n\r\n",
      "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n=\r\n",
      "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n=\r\n=4\r\n",
      "Content-Type: image/gif\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\nM\r\n\xFF\r\n",
      "Content-Type: image/gif\r\nContent-Transfer-Encoding: x-xxencode\r\n\r\nh\r\n_\r\n",
      "Content-Type: text/plain; charset=utf-7\r\n\r\n+AAAA-+\r\n",
      "Content-Type: image/x; name=\"=?utf-8?B?////?=\\\\:\"\r\n\r\nx\r\n",
      "To: \"\r\nCc: ,,,\"\",\r\nFrom: =?x?q?=\r\n\r\n",
      "Subject: a\r\n\t\r\n \r\n",
      std::string(100000, 'x'),
      "Subject: " + std::string(100000, ' ') + "x\r\n\r\n",
      "X-Long: " + std::string(200000, ';') + "\r\n\r\nbody\r\n",
  };
  for (const std::string& text : cases) Churn(text);
}

}  // namespace
}  // namespace quendrix
