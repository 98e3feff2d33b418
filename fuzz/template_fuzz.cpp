// The settings dialog loading an arbitrary template file that the INI file
// names: the memo holds the file's lines, and saving and loading again gives
// the same memo, the same switches and a template file with exactly its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/scratch_folder.h"
#include "platform/platform.h"
#include "settings/Bksetting.h"
#include "util/linelist.h"

using namespace quendrix;

namespace {

bool SameSwitches(const TBkSettingForm& a, const TBkSettingForm& b) {
  return a.ShowPicCheckBox->Checked() == b.ShowPicCheckBox->Checked() &&
         a.UUCheckBox->Checked() == b.UUCheckBox->Checked() &&
         a.DelUUCheckBox->Checked() == b.DelUUCheckBox->Checked() &&
         a.NewSheetCheckBox->Checked() == b.NewSheetCheckBox->Checked() &&
         a.TextCheckBox->Checked() == b.TextCheckBox->Checked() &&
         a.ShowTIFFCheckBox->Checked() == b.ShowTIFFCheckBox->Checked();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchFolder folder("quendrix_template_fuzz_");
  // Every file error shows a message; none may happen in a folder of our own.
  platform::SetMessageSink([](const std::string&) { std::abort(); });
  folder.Empty();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string ini = folder.File("quendrix.ini");
  const std::string input = folder.File("input.htm");
  // The first byte picks the switches, so stored states vary too.
  std::string settings = "[Setting]\r\nhtml=" + input + "\r\n";
  const char* keys[] = {"Enable",      "UUEncode",    "DelUUEncode",
                        "NewTabSheet", "ConvertText", "ShowTIFF"};
  for (int i = 0; i < 6; ++i) {
    const bool on = size > 0 && (data[0] >> i & 1) != 0;
    settings += std::string(keys[i]) + (on ? "=TRUE\r\n" : "=FALSE\r\n");
  }
  if (!platform::WriteWholeFile(ini, settings) || !platform::WriteWholeFile(input, text)) {
    std::abort();
  }

  TBkSettingForm loaded(nullptr, ini);
  // The line list is another reader of the same lines.
  if (loaded.HtmlCode->Text() != TLineList(text).Text()) std::abort();

  loaded.SaveSettings();
  std::string saved;
  if (!platform::ReadWholeFile(folder.File("Quendrix.htm"), saved)) std::abort();
  if (saved != loaded.HtmlCode->Text()) std::abort();
  if (platform::ProfileReadString(ini, "Setting", "html", "", 1024) !=
      folder.File("Quendrix.htm")) {
    std::abort();
  }

  TBkSettingForm again(nullptr, ini);
  if (again.HtmlCode->Text() != loaded.HtmlCode->Text()) std::abort();
  if (!SameSwitches(loaded, again)) std::abort();
  platform::SetMessageSink(nullptr);
  return 0;
}
