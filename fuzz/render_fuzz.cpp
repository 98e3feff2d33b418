// The whole render on an arbitrary mail: RenderMail against an in-process
// fake host that serves the input as the mail source and a scratch folder as
// its temporary folder. The input's size picks the switches, so any mail file
// is a seed as it stands. It aborts when
// - a file appears outside the temporary folder, or one in it has a name
//   that Windows could not create;
// - the host is called out of order: the source first, names and the folder
//   while the mail is walked, the charset block before the new source, the
//   new source at most once and as "TEMP", then only frees, the source's first;
// - a block from the host is not freed, or freed twice, or never was the host's;
// - a message box shows up, although nothing in a private folder can fail;
// - the new source lacks the marker, or renders again to anything but
//   "unchanged";
// - a converted text part, read in its charset, holds a "<" of the mail's
//   text between its wrappers (outside an ISO-2022 double-byte run, as a
//   browser reads ISO-2022-JP; an East Asian text also as the library
//   reads it);
// - rendering the same mail again into the same folder changes a file that
//   is there, adds one, or names the pictures otherwise (the same bytes
//   keep their file, and no file is ever written over), or gives a new
//   source that differs in more than the boundaries made afresh.
// A render that does not end is caught by libFuzzer's -timeout.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "codec/mimeinln.h"
#include "codec/velchar.h"
#include "fuzz/scratch_folder.h"
#include "hostapi/beckyapi.h"
#include "mime/mimemess.h"
#include "platform/platform.h"
#include "render/rendermail.h"
#include "render/rendersettings.h"
#include "render/textbody.h"
#include "settings/Bksetting.h"
#include "util/calendar.h"
#include "util/strutil.h"

using namespace quendrix;

namespace {

void Check(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", rule);
  std::abort();
}

// What the fake host knows and has seen during one render.
struct FakeHost {
  std::string source;             // what BKA_GetSource serves
  std::string temp_folder;        // ends with the path separator
  std::string decoded;            // the last BKA_MIMEHeader result
  std::set<void*> blocks;         // handed out, not yet freed
  void* source_block = nullptr;   // from BKA_GetSource
  void* charset_block = nullptr;  // from BKA_Alloc
  std::optional<std::string> new_source;
  int get_source_calls = 0;
  bool freeing = false;               // the first BKA_Free came
  std::vector<std::string> messages;  // message boxes shown
};

FakeHost host;

void* HandOut(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  host.blocks.insert(block);
  return block;
}

// Any call but BKA_Free: the render has not started freeing yet.
void Asked(bool needs_source = true) {
  Check(!host.freeing, "the host is called after the frees began");
  if (needs_source) Check(host.get_source_calls == 1, "the host is called before BKA_GetSource");
}

char* QUENDRIX_STDCALL GetSource(const char* mail_id) {
  Asked(false);
  Check(++host.get_source_calls == 1, "BKA_GetSource is called once");
  Check(mail_id != nullptr && std::string_view(mail_id) == "1", "the mail id is passed on");
  auto* text = static_cast<char*>(HandOut(host.source.size() + 1));
  std::memcpy(text, host.source.c_str(), host.source.size() + 1);
  host.source_block = text;
  return text;
}

const char* QUENDRIX_STDCALL GetTempFolder() {
  Asked();
  Check(!host.new_source, "the temporary folder is asked for after BKA_SetSource");
  return host.temp_folder.c_str();
}

char* QUENDRIX_STDCALL MIMEHeader(const char* text, char* charset, int charset_size, int header) {
  Asked();
  Check(!host.new_source, "a name is decoded after BKA_SetSource");
  Check(text != nullptr, "BKA_MIMEHeader gets a text");
  // The host decodes encoded words into its own code page.
  host.decoded = InlineDecode(text, CP1252);
  return host.decoded.data();
}

void* QUENDRIX_STDCALL Alloc(std::uint32_t size) {
  Asked();
  Check(host.charset_block == nullptr, "BKA_Alloc is called once");
  Check(!host.new_source, "BKA_Alloc comes after BKA_SetSource");
  host.charset_block = HandOut(size);
  return host.charset_block;
}

int QUENDRIX_STDCALL GetCharSet(const char* mail_id, char* buffer, int size) {
  Asked();
  Check(buffer != nullptr && buffer == host.charset_block, "BKA_GetCharSet fills the block");
  Check(size <= 30, "BKA_GetCharSet stays inside the block");
  std::strncpy(buffer, "ISO-8859-1", static_cast<std::size_t>(size));
  return 1;
}

void QUENDRIX_STDCALL SetSource(const char* mail_id, const char* source) {
  Asked();
  Check(!host.new_source, "BKA_SetSource is called once");
  Check(mail_id != nullptr && std::string_view(mail_id) == "TEMP", "BKA_SetSource gets TEMP");
  Check(source != nullptr, "BKA_SetSource gets a source");
  host.new_source = source;
}

void QUENDRIX_STDCALL Free(void* block) {
  Check(host.blocks.erase(block) == 1, "BKA_Free of a block that is not the host's, or twice");
  if (!host.freeing) Check(block == host.source_block, "the source is freed first");
  host.freeing = true;
  std::free(block);
}

void InstallFakeHost() {
  BeckyApi = CBeckyAPI{};
  BeckyApi.BKA_GetSource = GetSource;
  BeckyApi.BKA_GetTempFolder = GetTempFolder;
  BeckyApi.BKA_MIMEHeader = MIMEHeader;
  BeckyApi.BKA_Alloc = Alloc;
  BeckyApi.BKA_GetCharSet = GetCharSet;
  BeckyApi.BKA_SetSource = SetSource;
  BeckyApi.BKA_Free = Free;
}

// Windows refuses these in a file name: reserved characters, control
// characters, a trailing dot or blank, device names with any extension.
bool WindowsCanCreate(const std::string& name) {
  if (name.empty() || name.size() > 255 || name.back() == '.' || name.back() == ' ') return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"/\\|?*", c) != nullptr) {
      return false;
    }
  }
  std::string stem = UpperCase(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
    if (stem == device) return false;
  }
  return !(stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '0' && stem[3] <= '9');
}

// The scratch folder holds only the folders down to the temporary one, and
// that only files, each with a name Windows can create; the files.
std::vector<std::filesystem::path> CheckFiles(const std::filesystem::path& root,
                                              const std::filesystem::path& temp) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::filesystem::path& path = entry.path();
    if (entry.is_directory()) {
      const auto relative = temp.lexically_relative(path);
      Check(!relative.empty() && *relative.begin() != "..",
            "a folder appears outside the temporary folder");
      continue;
    }
    Check(path.parent_path() == temp, "a file appears outside the temporary folder");
    Check(WindowsCanCreate(path.filename().string()), "a file name Windows cannot create");
    files.push_back(path);
  }
  return files;
}

// Nothing in a private folder can fail but reading the mail: a date the
// calendar does not have stops the message reader, and the render reports
// that once and gives nothing back.
void CheckFailureIsTheDate(const char* source) {
  if (host.messages.size() != 1 || host.messages[0] != "Error in refresh mail!") {
    for (const std::string& text : host.messages)
      std::fprintf(stderr, "message: %s\n", text.c_str());
    Check(false, "a message box shows up");
  }
  Check(!host.new_source, "a failed render gives a new source");
  TMimeMess mess;
  mess.Lines.SetText(source);
  try {
    mess.DecodeMessage();
  } catch (const EConvertError&) {
    return;
  }
  Check(false, "the render fails on a mail that reads");
}

// One render of source through a fake host that knows nothing of earlier
// renders; the new source, if any.
std::optional<std::string> Render(const std::string& source, const std::string& temp_folder,
                                  const RenderSettings& settings) {
  host = FakeHost{};
  host.source = source;
  host.temp_folder = temp_folder;
  RenderMail("1", settings);
  Check(host.get_source_calls == 1, "BKA_GetSource is called once");
  Check(host.blocks.empty(), "a block of the host is not freed");
  if (!host.messages.empty()) CheckFailureIsTheDate(host.source.c_str());
  return host.new_source;
}

// An ISO-2022 text's double-byte runs, as a viewer reads them: in the JP
// family as browsers do, from ESC $ @ or ESC $ B (or ESC ( I, half-width
// katakana) to ESC ( B or ESC ( J, every other escape being none to them;
// in KR and CN from SO to SI once ESC $ ) F named the set; none outlasts
// its line.
class TIso2022Runs {
 public:
  explicit TIso2022Runs(const std::string& charset) {
    const std::string name = LowerCase(Trim(charset));
    jp_ = name.starts_with("iso-2022-jp");
    shifts_ = name == "iso-2022-kr" || name.starts_with("iso-2022-cn");
    per_line_ = name.starts_with("iso-2022-cn");
  }
  bool In(std::string_view text, std::size_t i) {
    const char c = text[i];
    const std::string_view rest = text.substr(i + 1, 3);
    const auto final_at = [&](std::size_t k) {
      return k < rest.size() && rest[k] >= 0x40 && rest[k] <= 0x7E;
    };
    if (c == '\r' || c == '\n') {
      in_ = false;
      if (per_line_) named_ = false;
    } else if (jp_ && c == 0x1B) {
      if (rest.starts_with("$@") || rest.starts_with("$B") || rest.starts_with("(I")) in_ = true;
      if (rest.starts_with("(B") || rest.starts_with("(J")) in_ = false;
    } else if (shifts_) {
      if (c == 0x1B && rest.starts_with("$)") && final_at(2)) named_ = true;
      if (c == 0x0E && named_) in_ = true;
      if (c == 0x0F) in_ = false;
    }
    return in_;
  }

 private:
  bool jp_ = false, shifts_ = false, per_line_ = false, named_ = false, in_ = false;
};

// The body of a part that the conversion made (its relabelled header line
// is written so, upper-case name and all), read in its charset: between
// the wrappers no "<" of the mail's own text may be left.
void CheckConvertedText(const TMimePart& part) {
  bool converted = false;
  for (std::string_view line : part.Headers)
    converted = converted || line.starts_with("CONTENT-TYPE: text/html;");
  if (!converted || !part.HasRawTextBody()) return;
  const TMimeChar charset = TextCharsetOf(part);
  std::string text = part.DecodeTextBody();
  if (charset == UCS_2 || charset == UCS_4) {
    // Read as 8-bit text by a viewer that does not know the label, the
    // bytes open no tag either.
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
      const char next = at + 1 < text.size() ? text[at + 1] : '\0';
      Check(!std::isalpha(static_cast<unsigned char>(next)) && next != '/' && next != '!' &&
                next != '?',
            "the bytes of a converted UCS text open a tag");
    }
  }
  if (charset == UCS_2 || charset == UCS_4 || charset == UTF_7)
    text = CharsetConversion(text, charset, UTF_8);
  if (IsMultiByteCharset(charset)) {
    const std::string read = CharsetConversion(text, charset, UTF_8);
    const std::size_t from = read.find("<HTML><BODY><PRE>");
    const std::size_t to = read.rfind("</PRE></BODY></HTML>");
    if (from != std::string::npos && to != std::string::npos && to > from)
      Check(read.substr(from + 17, to - from - 17).find('<') == std::string::npos,
            "a converted East Asian text part, read in its charset, holds a \"<\"");
  }
  const std::size_t open = text.find("<HTML><BODY><PRE>");
  if (open == std::string::npos) return;
  const std::size_t from = open + 17;
  const std::size_t close = text.find("</PRE></BODY></HTML>", from);
  const std::string_view inner = std::string_view(text).substr(
      from, close == std::string::npos ? std::string::npos : close - from);
  TIso2022Runs runs(part.Charset());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const bool in_run = runs.In(inner, i);
    Check(in_run || inner[i] != '<', "a converted text part holds a live \"<\"");
  }
}

void CheckConvertedTexts(const TMimePart& root) {
  std::vector<const TMimePart*> todo{&root};
  while (!todo.empty()) {
    const TMimePart* part = todo.back();
    todo.pop_back();
    CheckConvertedText(*part);
    for (int i = 0; i < part->GetSubPartCount(); ++i) todo.push_back(part->GetSubPart(i));
  }
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string bytes;
    platform::ReadWholeFile(entry.path().string(), bytes);
    files[entry.path().filename().string()] = bytes;
  }
  return files;
}

// Whether the name in a picture path, as a snippet shows it, can hold the
// byte: no control byte, none of the characters a picture name never keeps,
// and no "<", ">" or quote, which are escaped.
bool InPictureName(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 32 && byte != 127 && std::strchr("\"<>:|?*%#\\/", c) == nullptr;
}

// The picture paths a new source names, in order: every text that starts
// with the temporary folder, on to the first byte no picture name holds.
// The mail may hold the folder's text as well (libFuzzer learns it from
// this very search); such a copy ends within the mail's own text, before
// the line break or quote that parts it from what each render makes
// afresh, such as a new boundary.
std::vector<std::string> PicturePaths(const std::string& source, const std::string& folder) {
  std::vector<std::string> paths;
  for (std::size_t at = source.find(folder); at != std::string::npos;
       at = source.find(folder, at + 1)) {
    std::size_t end = at + folder.size();
    while (end < source.size() && InPictureName(source[end])) ++end;
    paths.push_back(source.substr(at, end - at));
  }
  return paths;
}

// The text with every boundary the mail library makes ("%08X_%08X" and
// "_Veltran_boundary") written as one placeholder: two renders of one mail
// may differ in those and in nothing else.
std::string WithoutNewBoundaries(const std::string& text) {
  static constexpr std::string_view kTail = "_Veltran_boundary";
  constexpr std::size_t kHead = 17;
  const auto made = [&](std::size_t from) {
    for (std::size_t i = 0; i < kHead; ++i) {
      const char c = text[from + i];
      const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      if (i == 8 ? c != '_' : !hex) return false;
    }
    return true;
  };
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(kTail); at != std::string::npos;
       at = text.find(kTail, at + kTail.size())) {
    if (at < from + kHead || !made(at - kHead)) continue;
    out.append(text, from, at - kHead - from);
    out += "<new boundary>";
    from = at + kTail.size();
  }
  out.append(text, from);
  return out;
}

struct Scratch {
  fuzzing::ScratchFolder folder{"quendrix_render_fuzz_"};
  // Two levels between the scratch root and the temporary folder, so a name
  // that climbs out of it lands where CheckFiles sees it.
  std::filesystem::path temp = folder.Path() / "a" / "b" / "temp";
  Scratch() {
    folder.EmptyDownTo(temp);
    InstallFakeHost();
    platform::SetMessageSink([](const std::string& text) { host.messages.push_back(text); });
  }
};

// When an input is done, on every way out: what its renders left is
// checked, then their files go. The next input finds the empty tree the
// first one found (a process that aborted leaves its folder to the next
// process, which empties it), without a walk of its own.
class InputEnd {
 public:
  explicit InputEnd(const Scratch& scratch) : scratch_(scratch) {}
  InputEnd(const InputEnd&) = delete;
  InputEnd& operator=(const InputEnd&) = delete;
  ~InputEnd() {
    for (const std::filesystem::path& file : CheckFiles(scratch_.folder.Path(), scratch_.temp)) {
      std::error_code error;
      std::filesystem::remove(file, error);
      if (error) std::abort();
    }
  }

 private:
  const Scratch& scratch_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  const InputEnd input_end(scratch);
  const std::string temp_folder = (scratch.temp / "").string();
  const std::size_t flags = size % 16;
  RenderSettings settings;
  settings.UUEncode = (flags & 1) != 0;
  settings.DelUUEncode = (flags & 2) != 0;
  settings.NewTabSheet = (flags & 4) != 0;
  settings.ConvertText = (flags & 8) != 0;
  settings.Template = DefaultTemplateText();
  const std::string mail(reinterpret_cast<const char*>(data), size);

  const std::optional<std::string> rendered = Render(mail, temp_folder, settings);
  if (!rendered) return 0;

  // The same mail again, into the folder as the first render left it.
  const auto files = FolderFiles(scratch.temp);
  const std::optional<std::string> second = Render(mail, temp_folder, settings);
  Check(second.has_value(), "the same mail renders only once");
  Check(FolderFiles(scratch.temp) == files, "rendering the same mail again changes the folder");
  Check(PicturePaths(*second, temp_folder) == PicturePaths(*rendered, temp_folder),
        "rendering the same mail again names its pictures otherwise");
  Check(WithoutNewBoundaries(*second) == WithoutNewBoundaries(*rendered),
        "rendering the same mail again gives another source");

  TMimeMess again;
  again.Lines.SetText(*rendered);
  try {
    again.DecodeMessage();
  } catch (const EConvertError&) {
    Check(false, "the new source does not parse again");
  }
  Check(!Trim(again.Header.FindHeader("X-Quendrix")).empty(), "the new source lacks the marker");
  if (mail.find("CONTENT-TYPE: text/html") == std::string::npos)
    CheckConvertedTexts(again.MessagePart);
  Check(!Render(*rendered, temp_folder, settings), "the new source renders again to a change");
  return 0;
}
