/*
 * Renders a generated mail up to three times into one folder and records what each pass did.
 * Render gives the mail to a fake host and calls RenderMail. If that hands back a new source, it
 * renders this source and then the first mail again, comparing the folder each time with its state
 * after the first pass. RunSeed and RunInput make a mail from choices, send it through Render and
 * have CheckRender compare the two. The message sink is set for the length of one Render and
 * writes into a local list, so it has to be taken out before the return.
 */
#include "tests/mailgen/render_generated.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/platform.h"
#include "render/rendermail.h"
#include "render/rendersettings.h"
#include "settings/Bksetting.h"
#include "tests/render/fakehost.h"

namespace quendrix::mailgen {

namespace {

// Maps each name, as UTF-8 bytes, to the content of the file. Two snapshots are therefore equal
// whatever order the folder is listed in.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::u8string name = entry.path().filename().u8string();
    files[std::string(name.begin(), name.end())] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The folder is made first because listing a missing one throws. An entry that cannot be removed
// is passed over and stays.
void EmptyFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace

TMailRenderer::TMailRenderer(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
}

TMailRenderer::~TMailRenderer() = default;

TRenderResult TMailRenderer::Render(const TGeneratedMail& mail) {
  EmptyFolder(folder_);
  const TSwitches& s = mail.Switches;
  RenderSettings settings;
  settings.UUEncode = s.UUEncode;
  settings.DelUUEncode = s.DelUUEncode;
  settings.NewTabSheet = s.NewTabSheet;
  settings.ConvertText = s.ConvertText;
  settings.Template = DefaultTemplateText();
  TRenderResult result;
  std::vector<std::string> messages;
  platform::SetMessageSink([&messages](const std::string& text) { messages.push_back(text); });
  {
    testing::FakeHost host;
    host.TempFolder =
        folder_.string() + static_cast<char>(std::filesystem::path::preferred_separator);
    host.Decoded = mail.DecodedNames;
    host.Source = mail.Text();
    result.TempFolder = host.TempFolder;
    RenderMail("42", settings);
    result.Messages = std::move(messages);
    // A vector that was moved from has no specified content. Clearing it gives the next render an
    // empty list, and the sink still refers to this same vector.
    messages.clear();
    // When the source is set more than once, the last one counts. With none set, Source stays
    // empty and the two further passes are left out.
    if (!host.SetSources.empty()) result.Source = host.SetSources.back();
    result.Files = FolderFiles(folder_);
    if (result.Source) {
      host.Source = *result.Source;
      // Cleared so that a source found afterwards comes from the second pass.
      host.SetSources.clear();
      RenderMail("42", settings);
      result.SecondSource = !host.SetSources.empty();
      result.SecondChangedFolder = FolderFiles(folder_) != result.Files;
      result.SecondMessages = std::move(messages);
      messages.clear();
      host.Source = mail.Text();
      host.SetSources.clear();
      RenderMail("42", settings);
      if (!host.SetSources.empty()) result.RepeatSource = host.SetSources.back();
      // Compared with the files of the first pass, so a change that the second pass left behind
      // shows up here as well.
      result.RepeatChangedFolder = FolderFiles(folder_) != result.Files;
      result.RepeatMessages = std::move(messages);
    }
    result.HostErrors = host.Errors;
    for (const std::string& label : host.Leaked())
      result.HostErrors.push_back("not freed: " + label);
  }
  platform::SetMessageSink(nullptr);
  return result;
}

TTrial TMailRenderer::RunSeed(std::uint64_t seed) {
  TChoices choices = TChoices::FromSeed(seed);
  // The choices are used up by Generate alone. Render draws nothing, so the same seed gives the
  // same mail to render again.
  TTrial trial{Generate(choices), {}, {}};
  trial.Result = Render(trial.Mail);
  trial.Violations = CheckRender(trial.Mail, trial.Result);
  return trial;
}

TTrial TMailRenderer::RunInput(std::string_view input) {
  TChoices choices(input);
  TTrial trial{Generate(choices), {}, {}};
  trial.Result = Render(trial.Mail);
  trial.Violations = CheckRender(trial.Mail, trial.Result);
  return trial;
}

}  // namespace quendrix::mailgen
