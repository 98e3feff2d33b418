#include "render/renderstate.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "codec/velchar.h"
#include "hostapi/beckyapi.h"
#include "platform/platform.h"
#include "render/picturename.h"
#include "util/strutil.h"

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

// Enough for every picture of a mail and every file a folder can hold under
// one name; only a name that cannot be made unique reaches it, and the
// render then fails rather than spin.
constexpr int kMaxTries = 100000;

// name with suffix before its extension, its stem cut until the disk form
// fits limit too (8-bit letters take two or three bytes in UTF-8); empty
// when even no stem at all does not fit. The suffix is never cut.
std::string FitForDisk(std::string_view name, std::string_view suffix, std::size_t limit) {
  std::size_t room = limit;
  for (;;) {
    std::string candidate = WithSuffix(name, suffix, room);
    const std::size_t size = DiskName(candidate).size();
    if (size <= limit) return candidate;
    if (room == 0) return {};
    // One ANSI byte is at most three on disk: this never cuts past the fit.
    const std::size_t over = std::max<std::size_t>(1, (size - limit) / 3);
    room = std::min(room, candidate.size()) - std::min(over, std::min(room, candidate.size()));
  }
}

}  // namespace

TRenderState::TRenderState(const RenderSettings& settings)
    : Template(settings.Template), settings_(settings) {}

bool TRenderState::IsImageExt(std::string_view Ext) {
  return quendrix::IsImageExt(Ext);
}

// A clash with a file written in this render is settled by its bytes on
// disk, so a picture is only compared when its name is taken, and never
// shares a file whose bytes merely hash alike.
bool TRenderState::ClaimName(const std::string& name, const std::string& folder,
                             const std::string& bytes, bool no_file, bool& saved) {
  const std::string disk_name = DiskName(name);
  const std::string path = folder + disk_name;
  const auto found = names_.find(LowerCase(disk_name));
  if (found != names_.end()) {
    const TNameUse& use = found->second;
    if (use.Kind == TNameUse::kNoFile) {
      if (!no_file || use.Content != TContentKey{std::hash<std::string>{}(bytes), bytes.size()})
        return false;
      saved = true;
      return true;
    }
    if (use.Kind == TNameUse::kTaken || no_file || use.Path != path) return false;
    switch (platform::WriteNewFile(path, bytes)) {
      case platform::NewFile::NF_CREATED:
      case platform::NewFile::NF_SAME:
        saved = true;
        return true;
      case platform::NewFile::NF_TAKEN:
        return false;
      case platform::NewFile::NF_FAILED:
        saved = false;
        return true;
    }
  }
  if (no_file) {
    names_.try_emplace(
        LowerCase(disk_name),
        TNameUse{
            TNameUse::kNoFile, {}, TContentKey{std::hash<std::string>{}(bytes), bytes.size()}});
    saved = true;
    return true;
  }
  switch (platform::WriteNewFile(path, bytes)) {
    case platform::NewFile::NF_CREATED:
    case platform::NewFile::NF_SAME:
      names_.try_emplace(LowerCase(disk_name), TNameUse{TNameUse::kWritten, path, {}});
      saved = true;
      return true;
    case platform::NewFile::NF_TAKEN:
      names_.try_emplace(LowerCase(disk_name), TNameUse{TNameUse::kTaken, {}, {}});
      return false;
    case platform::NewFile::NF_FAILED:
      break;
  }
  saved = false;
  return true;
}

TRenderState::TPictureFile TRenderState::PlacePicture(std::string_view mail_name,
                                                      std::string_view type_ext,
                                                      const std::string& bytes) {
  ++pictures_;
  const char* host_folder = BeckyApi.BKA_GetTempFolder();
  if (host_folder == nullptr) throw std::runtime_error("the host has no temporary folder");
  const std::string folder = host_folder;
  const std::size_t limit = NameLimit(folder);
  // append rather than "..." + text: GCC 12 for i686 warns of a false overlap there.
  const std::string fallback = std::string("picture-").append(std::to_string(pictures_));
  const std::string safe = FitForDisk(
      WithImageExtension(SafePictureName(mail_name, fallback, limit), type_ext, limit), "", limit);
  const bool no_file = IsNoFileExt(ExtensionOf(safe));
  // Suffixes go on counting per name, so many pictures of one name stay
  // linear in their number.
  int& next = next_suffix_.try_emplace(LowerCase(safe), 2).first->second;
  std::string name = safe;
  for (int tries = 0; tries < kMaxTries; ++tries) {
    bool saved = false;
    if (name.empty()) break;
    if (ClaimName(name, folder, bytes, no_file, saved)) return {name, folder + name, saved};
    name = FitForDisk(safe, std::string("-").append(std::to_string(next++)), limit);
  }
  throw std::runtime_error("no free name for a picture");
}

void TRenderState::AppendSnippet(const TPictureFile& file) {
  Html += ExpandSnippet(Template, EscapeHtml(file.Name), EscapeHtml(file.Path));
}

}  // namespace quendrix
