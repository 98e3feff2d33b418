// TRenderState: the state of one render — its flags, the HTML collected for
// the mail's pictures and the user's image template — and the walk hooks
// and scans that fill it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mime/mimepart.h"
#include "render/htmlreferences.h"
#include "render/rendersettings.h"

namespace quendrix {

class TRenderState {
 public:
  // Takes Template from the settings; the switches are read where they
  // apply, from the same settings, which outlive the state.
  explicit TRenderState(const RenderSettings& settings);
  TRenderState(const TRenderState&) = delete;
  TRenderState& operator=(const TRenderState&) = delete;

  bool ImagesFound = false;   // a picture was recognised in this mail
  bool HasHtml = false;       // the mail holds a text/html part (found or made)
  bool HtmlInserted = false;  // Html went into an existing HTML part
  std::string Html;           // one snippet per picture, in the order met
  const std::string Template;

  // The walk hooks below read the parts that lie in sealed content
  // (Context.Sealed: a signature covers them, or they are encrypted), so
  // their pictures are shown in the render's own HTML part, but change none
  // of them: no text is converted, no UU block removed, no snippet put into
  // an HTML part there.

  // Notes what the text/html parts below root refer to, before the walk
  // that writes the pictures: a picture the mail's own HTML shows is left
  // to it (IsPictureCandidate).
  void NoteHtmlReferences(TMimePart& root);
  // Walk hook: writes each picture to the temporary folder and collects its
  // snippet (a candidate whose type is image/* or whose name has an image
  // extension); hands plain text that is no attachment, nor inline without
  // a Content-ID, to the UU scan when UUEncode is on; notes text/html parts
  // in HasHtml.
  void ExtractImages(TMimePart& Sender, const TWalkContext& Context);
  // Finds "begin ... end" UU blocks of pictures in a plain-text body, writes
  // each picture and collects its snippet; with DelUUEncode on, the picture
  // blocks leave the body. Shows its own messages and never throws.
  void ScanUUBlocks(TMimePart& Part, const TWalkContext& Context);
  // Walk hook: relabels a text/plain part text/html (keeping its charset)
  // and wraps its text, escaped, in <HTML><BODY><PRE> ... </PRE></BODY></HTML>.
  void ConvertTextPart(TMimePart& Sender, const TWalkContext& Context);
  // Walk hook: appends Html to the decoded text of the first text/html part
  // met, then sets HtmlInserted.
  void InsertHtml(TMimePart& Sender, const TWalkContext& Context);
  static bool IsImageExt(std::string_view Ext);
  // Frees the buffer the pictures were decoded in, once the walk that
  // writes them is over.
  void FinishPictures() { std::string().swap(picture_bytes_); }

 private:
  bool IsPictureCandidate(const TMimePart& part) const;
  // Writes the part as a picture and collects its snippet, when it is one:
  // its type is image/* or its name has an image extension. A picture
  // without a name takes its Content-ID's.
  bool ShowPicture(TMimePart& part, const TWalkContext& context);
  // The picture's bytes: its body decoded, without the line break that
  // belongs to the delimiter after it.
  std::string PictureBytes(TMimePart& part, const TWalkContext& context);
  // Where one picture goes: its name as the snippet shows it (ANSI), its
  // path as the snippet shows it, and whether its file holds its bytes.
  struct TPictureFile {
    std::string Name;
    std::string Path;
    bool Saved = false;
  };
  // Names the picture named mail_name in the mail (type_ext is the image
  // extension of its type, for a name without one) and writes its file,
  // unless it is one of the pictures that get no file. A name already taken
  // in this render, or on disk by other bytes or by anything that is no
  // plain file, gives way to the next "-N" name; the same bytes under the
  // same name share one file. Saved is false when the file cannot be made.
  TPictureFile PlacePicture(std::string_view mail_name, std::string_view type_ext,
                            const std::string& bytes);
  // Whether the name may hold bytes: false when it is taken; otherwise the
  // file is written (no_file: nothing is written) and saved tells how it went.
  bool ClaimName(const std::string& name, const std::string& folder, const std::string& bytes,
                 bool no_file, bool& saved);
  void AppendSnippet(const TPictureFile& file);
  void ScanOneBlock(const TLineList& body, const TLineList& sent, int& i, bool del,
                    TLineList& kept);
  void AppendUULine(std::string_view line, std::string& scratch);
  void SaveUUPicture(const std::string& name);

  struct TContentKey {
    std::size_t Hash;
    std::size_t Size;
    bool operator==(const TContentKey&) const = default;
  };
  // What a name met in this render holds.
  struct TNameUse {
    enum { kWritten, kNoFile, kTaken } Kind;
    std::string Path;       // kWritten: the file, spelled as written
    TContentKey Content{};  // kNoFile: there is no file to compare with
  };
  const RenderSettings& settings_;
  // Every name met in this render, by its disk form in lower-case ASCII (the
  // Windows file system ignores case).
  std::unordered_map<std::string, TNameUse> names_;
  // The next unique suffix to try for each name.
  std::unordered_map<std::string, int> next_suffix_;
  int pictures_ = 0;
  // The decoded bytes of the picture being saved; kept between pictures so
  // that each does not take fresh memory from the system.
  std::string picture_bytes_;
  THtmlReferences html_references_;
};

}  // namespace quendrix
