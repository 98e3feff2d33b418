// The builder of one generated mail. Parts are written line by line into
// one list, in walk order (each part before the parts inside it), and each
// records the range of lines it became. Containers are in mailgen.cpp,
// leaves in mailgen_leaves.cpp.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/mailgen/mailgen_internal.h"

namespace quendrix::mailgen {

// How a part's body is transfer-encoded.
enum class TCte { kNone, k7bit, k8bit, kBinary, kQuotedPrintable, kBase64, kUU, kXX };

struct TCteForm {
  TCte Cte = TCte::kNone;
  std::string Name;  // as written in the header; empty: no header line
};

// The decisions about one attached picture.
struct TPictureSpec {
  std::string Extension;  // of its name, as written
  std::string Type;
  bool ImageType = false;  // Type is image/...
  TCteForm Cte;
  std::string Name;  // empty: none
  struct TDisposition {
    std::string Value;  // empty: no Content-Disposition
    bool ContentId = false;
    bool Location = false;  // a Content-Location
  } Disposition;
  // The Content-ID (as written: angle brackets and all) and the
  // Content-Location; empty for none.
  std::string ContentId;
  std::string Location;
  // Which of the mail's referable ids and locations they are; -1: one no
  // HTML part can name.
  int ReferableId = -1;
  int ReferableLocation = -1;
  TNameParameters Names;
  std::string Bytes;
  bool OpenEnd = false;  // see open_ended_
  std::string Label;
};

class TBuilder {
 public:
  explicit TBuilder(TChoices& c) : c_(c) {}
  TGeneratedMail Build();

 private:
  int Next() { return ++serial_; }
  int Begin(int parent, const std::string& path, bool is_protected);
  void WriteHeader(int e, const TFields& fields, bool top);
  void End(int e) { At(e).Last = LineCount(); }
  int LineCount() const { return static_cast<int>(mail_.Lines.size()); }
  TEntity& At(int e) { return mail_.Entities[static_cast<std::size_t>(e)]; }
  void Add(std::string line) { mail_.Lines.push_back(std::move(line)); }
  void AddAll(const TLines& lines) {
    for (const std::string& line : lines) Add(line);
  }

  // A part of any kind below parent, at depth; extra are header fields that
  // go before its content fields (an embedded message's own header).
  void Entity(int parent, const std::string& path, int depth, bool is_protected, TFields extra);
  void Root();
  // Each writes entity e: its header (extra first, then its own fields)
  // and its body. Top: e is the root, whose fields are the mail's header.
  void Multipart(int e, int depth, TFields extra, const std::string& subtype);
  void Signed(int e, int depth, TFields extra);
  void Encrypted(int e, int depth, TFields extra);
  void Message(int e, int depth, TFields extra);
  void PlainText(int e, TFields extra, bool top, bool allow_uu);
  void Html(int e, TFields extra);
  void Picture(int e, TFields extra, bool top, bool in_related);
  void Other(int e, TFields extra);
  void Pkcs7(int e, TFields extra);
  void Signature(int e, bool pgp);

  std::string Boundary();
  void Delimiter(const std::string& boundary, bool closing);
  void Preamble(const char* usual);
  void Epilogue();
  std::string ChildPath(int e, int depth, int k);

  TCteForm TextCte(bool seven_bit);
  TLines EncodeText(const TLines& lines, TCte cte);
  // UU blocks put among the lines of a plain text: pictures (recorded,
  // when found is set, as pictures of entity e) and now and then a file that
  // is no picture. Returns the blocks of pictures as line ranges of lines.
  std::vector<std::pair<int, int>> AddUUBlocks(int e, TLines& lines, bool found);
  // The body lines of a picture's bytes in an encoding other than 7bit,
  // 8bit and binary. open_end: its last line break is a hard one, which at
  // the end of a mail belongs to the picture's bytes.
  TLines PictureBody(const std::string& bytes, const TCteForm& form, const std::string& uu_name,
                     std::string& label, bool& open_end);
  std::string PictureName(const std::string& ext, bool image_type, std::string& label);
  TPictureSpec::TDisposition PictureDisposition(bool in_related);
  void PictureData(TPictureSpec& plan, TLines& body);
  void PictureReferences(TPictureSpec& plan);
  void RecordPicture(int e, const TPictureSpec& plan);
  // The Content-IDs and Content-Locations HTML parts may name, made before
  // the mail, so that an HTML part may name a picture before or after it.
  void MakeReferables();
  // The URLs an HTML part names, each some referable id or location; base
  // is the part's Content-Location, or empty.
  std::vector<std::string> HtmlReferences(std::string& base);
  // Drops the pictures the mail's HTML shows: inline or without a
  // disposition, and named by an HTML part.
  void DropPicturesTheHtmlShows();

  TChoices& c_;
  TGeneratedMail mail_;
  int serial_ = 0;
  // Pictures whose bytes are their part's body text up to its last line
  // break: when the part ends the mail, that line break is theirs too
  // (RFC 5322: the body runs to the end); before a delimiter it is the
  // delimiter's (RFC 2046 section 5.1.1).
  std::vector<std::size_t> open_ended_;
  // The referable ids (without brackets, as the HTML names them) and
  // locations; which of them an HTML part named, and which a picture took.
  std::vector<std::string> referable_ids_, referable_locations_;
  std::string site_;  // where the referable locations lie: "http://example.com/m1/"
  std::vector<bool> named_ids_, named_locations_, taken_ids_, taken_locations_;
  // The pictures the HTML may show: index in Pictures, their referables.
  struct TShowable {
    std::size_t Picture;
    int Id;
    int Location;
  };
  std::vector<TShowable> showable_;
};

}  // namespace quendrix::mailgen
