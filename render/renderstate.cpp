#include "renderstate.h"

#include <functional>
#include <stdexcept>

#include "beckyapi.h"
#include "picturename.h"
#include "platform.h"
#include "strutil.h"
#include "velchar.h"

namespace quendrix {

namespace {

// The name as the file system takes it: the ANSI name itself on Windows, its
// UTF-8 form on POSIX, so that a browser reading the snippet's ANSI text in
// the mail's charset finds the same file.
std::string DiskName(std::string_view name) {
  if (!platform::FileNamesAreUtf8()) return std::string(name);
  return CharsetConversion(name, GetCurCP(), UTF_8);
}

// A name whose disk form fits kMaxPictureName too: 8-bit letters take two or
// three bytes in UTF-8.
std::string FitForDisk(std::string name) {
  std::size_t limit = name.size();
  while (DiskName(name).size() > kMaxPictureName && limit > 1) name = WithSuffix(name, "", --limit);
  return name;
}

}  // namespace

TRenderState::TRenderState(const TBkSettingForm& settings)
    : Template(settings.HtmlCode->LinesText()), settings_(settings) {}

bool TRenderState::IsImageExt(std::string_view Ext) {
  return quendrix::IsImageExt(Ext);
}

std::string TRenderState::UniqueName(const std::string& name, const std::string& bytes) {
  const TContentKey content{std::hash<std::string>{}(bytes), bytes.size()};
  std::string candidate = name;
  for (int n = 2;; ++n) {
    const auto [it, added] = names_.try_emplace(LowerCase(candidate), content);
    if (added || it->second == content) return candidate;
    candidate = FitForDisk(WithSuffix(name, "-" + std::to_string(n)));
  }
}

TRenderState::TPictureFile TRenderState::PlacePicture(std::string_view mail_name,
                                                      const std::string& bytes) {
  ++pictures_;
  const std::string fallback = "picture" + std::to_string(pictures_);
  const std::string name = UniqueName(FitForDisk(SafePictureName(mail_name, fallback)), bytes);
  const char* folder = BeckyApi.BKA_GetTempFolder();
  if (folder == nullptr) throw std::runtime_error("the host has no temporary folder");
  return {name, folder + name, folder + DiskName(name)};
}

void TRenderState::AppendSnippet(const TPictureFile& file) {
  Html += ExpandSnippet(Template, EscapeHtml(file.Name), EscapeHtml(file.Path));
}

}  // namespace quendrix
