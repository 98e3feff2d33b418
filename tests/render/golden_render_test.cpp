// Golden renders: every sample mail rendered with the default settings and
// with "Show images in new tabsheet" off, compared byte for byte with what
// tests/render/golden/ holds. Each setting has a folder of rendered mails
// and a summary of every sample's outcome: rendered or unchanged, the
// picture files written (name, size, hash), the messages and diagnostics.
// Boundaries and dates that the render made are masked, and pictures go to
// the relative folder "pics/", so that the output is the same on every
// machine, in every time zone.
//
// A change that means to change what the plug-in writes is blessed: run
// `make bless` (QUENDRIX_BLESS=1 for this test) and review the diff of the
// golden folder like code.
//
// POSIX only: on Windows the relative folder would make every picture's
// full path longer than the plug-in counts on (it keeps names within
// MAX_PATH of the folder it is given). The crosscheck compares the Windows
// builds' renders with the Linux one's instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "codec/velchar.h"
#include "platform/platform.h"
#include "tests/render/render_fixture.h"

#if !defined(_WIN32)

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

struct GoldenSetting {
  const char* name;
  bool new_tab_sheet;
};

const GoldenSetting kSettings[] = {{"new-part", true}, {"html-part", false}};

void PrintTo(const GoldenSetting& setting, std::ostream* out) {
  *out << setting.name;
}

std::vector<std::string> SampleMails() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(QUENDRIX_SAMPLES_DIR)) {
    if (entry.is_regular_file() && entry.path().extension() == ".eml")
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The picture files in the folder, by name as the plug-in gave it (in the
// ANSI code page, whatever the file system holds), with their bytes.
std::map<std::string, std::string> PictureFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::u8string utf8 = entry.path().filename().u8string();
    const std::string name(utf8.begin(), utf8.end());
    files[CharsetConversion(name, UTF_8, GetCurCP())] = ReadFile(entry.path());
  }
  return files;
}

bool Blessing() {
  const char* bless = std::getenv("QUENDRIX_BLESS");
  return bless != nullptr && std::string(bless) == "1";
}

// Bytes a reader of the summary can see: controls and 8-bit bytes as \xNN.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Fnv1a64(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

// Whether text holds, at its position `at`, a boundary as the render makes
// them: "%08X_%08X_Veltran_boundary".
constexpr std::string_view kBoundaryEnd = "_Veltran_boundary";
constexpr std::size_t kBoundaryLength = 17 + kBoundaryEnd.size();

bool GeneratedBoundaryAt(const std::string& text, std::size_t at) {
  if (at + kBoundaryLength > text.size()) return false;
  for (std::size_t i = 0; i < 17; ++i) {
    const char c = text[at + i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 8 ? c != '_' : !hex) return false;
  }
  return text.compare(at + 17, kBoundaryEnd.size(), kBoundaryEnd) == 0;
}

// The rendered source with each boundary the render made (and the source
// did not hold) replaced by "MASKED-BOUNDARY-n", numbered as they first come.
std::string MaskBoundaries(const std::string& rendered, const std::string& source) {
  std::map<std::string, int> numbers;
  std::string out;
  out.reserve(rendered.size());
  std::size_t from = 0;
  for (std::size_t end = rendered.find(kBoundaryEnd); end != std::string::npos;
       end = rendered.find(kBoundaryEnd, end + 1)) {
    if (end < 17 || !GeneratedBoundaryAt(rendered, end - 17)) continue;
    const std::string boundary = rendered.substr(end - 17, kBoundaryLength);
    if (source.find(boundary) != std::string::npos) continue;
    const int number =
        numbers.try_emplace(boundary, static_cast<int>(numbers.size()) + 1).first->second;
    out.append(rendered, from, end - 17 - from);
    out += "MASKED-BOUNDARY-" + std::to_string(number);
    from = end - 17 + kBoundaryLength;
  }
  out.append(rendered, from, std::string::npos);
  return out;
}

// Each "Date:" line the source did not hold (a date the writer made, which
// is the time of the render) becomes "Date: MASKED-DATE".
std::string MaskDates(const std::string& rendered, const std::string& source) {
  std::string out;
  out.reserve(rendered.size());
  std::size_t begin = 0;
  while (begin < rendered.size()) {
    std::size_t end = rendered.find('\n', begin);
    end = end == std::string::npos ? rendered.size() : end + 1;
    const std::string_view line(rendered.data() + begin, end - begin);
    // The source's line ends may be others than the CR LF written.
    const std::string_view text = line.substr(0, line.find_first_of("\r\n"));
    const bool made = (text.starts_with("Date:") || text.starts_with("DATE:")) &&
                      source.find(text) == std::string::npos;
    if (made) {
      out += "Date: MASKED-DATE";
      out += line.substr(text.size());
    } else {
      out += line;
    }
    begin = end;
  }
  return out;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << "cannot write " << path.string();
}

// The first line where expected and actual part, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t line =
      static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + at, '\n')) + 1;
  const auto line_at = [at](const std::string& text) {
    const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t begin = start == std::string::npos || at == 0 ? 0 : start + 1;
    return Escaped(text.substr(begin, text.find('\n', begin) - begin));
  };
  return "line " + std::to_string(line) + ":\n  golden:   " + line_at(expected) +
         "\n  rendered: " + line_at(actual);
}

class GoldenRender : public RenderTest, public ::testing::WithParamInterface<GoldenSetting> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (platform::AnsiCodePage() != 1252) {
      GTEST_SKIP() << "the golden renders are made under ANSI code page 1252";
    }
    // A relative folder: the pictures' paths, and so the rendered bytes,
    // are the same wherever the test runs.
    folder_ = base_ / "pics";
    fs::create_directories(folder_);
    old_cwd_ = fs::current_path();
    fs::current_path(base_);
    host_.TempFolder = "pics/";
    host_.Charset = GetIDFromCP(GetCurCP());
    host_.DecodeWords = true;
    settings_.NewTabSheet = GetParam().new_tab_sheet;
  }
  void TearDown() override {
    if (!old_cwd_.empty()) fs::current_path(old_cwd_);
    RenderTest::TearDown();
  }

  // Renders one sample: its summary entry, and its masked new source when
  // it got one ("" when unchanged).
  std::string RenderSample(const std::string& sample, std::string& summary) {
    ClearFolder();
    host_.SetSources.clear();
    messages_.clear();
    diagnostics_.clear();
    Render(sample);
    const bool rendered = !host_.SetSources.empty();
    summary += sample + (rendered ? ": rendered\n" : ": unchanged\n");
    for (const auto& [name, bytes] : PictureFiles(folder_)) {
      summary += "  picture " + Escaped(name) + " " + std::to_string(bytes.size()) +
                 " bytes, fnv1a64 " + Fnv1a64(bytes) + "\n";
    }
    for (const std::string& text : messages_) summary += "  message " + Escaped(text) + "\n";
    for (const std::string& text : diagnostics_) summary += "  diagnostic " + Escaped(text) + "\n";
    if (!rendered) return {};
    return MaskDates(MaskBoundaries(host_.SetSources.back(), host_.Source), host_.Source);
  }

  fs::path old_cwd_;
};

// Compares (or, blessing, writes) one golden file; a golden file for a
// sample that now renders nothing must go.
void CheckGolden(const fs::path& path, const std::string& actual) {
  if (Blessing()) {
    if (actual.empty()) {
      fs::remove(path);
    } else {
      WriteBytes(path, actual);
    }
    return;
  }
  if (actual.empty()) {
    EXPECT_FALSE(fs::exists(path)) << path.string() << " is golden, but nothing was rendered";
    return;
  }
  const std::string expected = fs::exists(path) ? ReadFile(path) : std::string();
  if (expected == actual) return;
  // What was rendered, kept for a diff against the golden file.
  const fs::path kept = fs::temp_directory_path() / "quendrix-golden-rendered" /
                        path.parent_path().filename() / path.filename();
  WriteBytes(kept, actual);
  ADD_FAILURE() << path.string() << (expected.empty() ? " is missing" : " differs at ")
                << (expected.empty() ? "" : FirstDifference(expected, actual))
                << "\nThe render is in " << kept.string()
                << "\nIf the change is meant: make bless, and review the diff.";
}

TEST_P(GoldenRender, EverySampleRendersAsBlessed) {
  const fs::path golden = fs::path(QUENDRIX_GOLDEN_DIR) / GetParam().name;
  std::string summary;
  std::set<std::string> rendered;
  for (const std::string& sample : SampleMails()) {
    SCOPED_TRACE(sample);
    const std::string source = RenderSample(sample, summary);
    CheckGolden(golden / sample, source);
    if (!source.empty()) rendered.insert(sample);
  }
  CheckGolden(fs::path(QUENDRIX_GOLDEN_DIR) / (std::string(GetParam().name) + ".txt"), summary);
  // A golden mail whose sample is gone (renamed, removed) must go too.
  if (!fs::exists(golden)) return;
  for (const auto& entry : fs::directory_iterator(golden)) {
    const std::string name = entry.path().filename().string();
    if (rendered.contains(name)) continue;
    if (Blessing()) {
      fs::remove(entry.path());
    } else {
      ADD_FAILURE() << entry.path().string() << " belongs to no rendered sample (make bless)";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, GoldenRender, ::testing::ValuesIn(kSettings),
                         [](const auto& setting) {
                           std::string name = setting.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace quendrix::testing

#endif
