#include "renderstate.h"

#include <algorithm>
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

// Windows refuses paths of MAX_PATH (260) characters or more, the folder
// included; a short name leaves room for the unique suffix.
constexpr std::size_t kMaxPath = 259;
constexpr std::size_t kShortestLimit = 32;

// How long a name in this folder may be.
std::size_t NameLimit(std::string_view folder) {
  const std::size_t room = folder.size() < kMaxPath ? kMaxPath - folder.size() : 0;
  return std::clamp(room, kShortestLimit, kMaxPictureName);
}

// A name whose disk form fits limit too: 8-bit letters take two or three
// bytes in UTF-8.
std::string FitForDisk(std::string name, std::size_t limit) {
  std::size_t cut = name.size();
  while (DiskName(name).size() > limit && cut > 1) name = WithSuffix(name, "", --cut);
  return name;
}

}  // namespace

TRenderState::TRenderState(const TBkSettingForm& settings)
    : Template(settings.HtmlCode->LinesText()), settings_(settings) {}

bool TRenderState::IsImageExt(std::string_view Ext) {
  return quendrix::IsImageExt(Ext);
}

std::string TRenderState::UniqueName(const std::string& name, const std::string& bytes,
                                     std::size_t limit) {
  const TContentKey content{std::hash<std::string>{}(bytes), bytes.size()};
  // Suffixes go on counting per name, so many pictures of one name stay
  // linear in their number.
  int& next = next_suffix_.try_emplace(LowerCase(name), 2).first->second;
  std::string candidate = name;
  for (;;) {
    const auto [it, added] = names_.try_emplace(LowerCase(candidate), content);
    if (added || it->second == content) return candidate;
    candidate =
        FitForDisk(WithSuffix(name, std::string("-").append(std::to_string(next++)), limit), limit);
  }
}

TRenderState::TPictureFile TRenderState::PlacePicture(std::string_view mail_name,
                                                      const std::string& bytes) {
  ++pictures_;
  const char* host_folder = BeckyApi.BKA_GetTempFolder();
  if (host_folder == nullptr) throw std::runtime_error("the host has no temporary folder");
  const std::string folder = host_folder;
  const std::size_t limit = NameLimit(folder);
  // append rather than "..." + text: GCC 12 for i686 warns of a false overlap there.
  const std::string fallback = std::string("picture").append(std::to_string(pictures_));
  const std::string safe = FitForDisk(SafePictureName(mail_name, fallback, limit), limit);
  const std::string name = UniqueName(safe, bytes, limit);
  return {name, folder + name, folder + DiskName(name)};
}

void TRenderState::AppendSnippet(const TPictureFile& file) {
  Html += ExpandSnippet(Template, EscapeHtml(file.Name), EscapeHtml(file.Path));
}

}  // namespace quendrix
