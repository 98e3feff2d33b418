#include "render/rendermail.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "hostapi/beckyapi.h"
#include "mime/mimemess.h"
#include "platform/platform.h"
#include "render/renderstate.h"
#include "render/rendertexts.h"
#include "render/snippetcharset.h"
#include "render/xface.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

constexpr std::size_t kCharsetBlockSize = 30;

// The blocks the host handed out during one render, freed when the render
// ends on any path: the source first, then the charset block. The source
// is owned by reference, shared with every line list that views it, so it
// goes when the last of them has gone, never before.
struct THostBlocks {
  std::shared_ptr<const char> Source;
  char* Charset = nullptr;
  THostBlocks() = default;
  THostBlocks(const THostBlocks&) = delete;
  THostBlocks& operator=(const THostBlocks&) = delete;
  ~THostBlocks() {
    Source.reset();
    if (Charset != nullptr) BeckyApi.BKA_Free(Charset);
  }
  // Takes the source block over; null when the host gave none.
  void TakeSource(char* source) {
    if (source == nullptr) return;
    Source = std::shared_ptr<const char>(
        source, [](const char* block) { BeckyApi.BKA_Free(const_cast<char*>(block)); });
  }
};

// The root's type as parsed, before any hook changed the root.
struct TRootType {
  std::string Primary;
  std::string Secondary;
  bool Is(std::string_view primary, std::string_view secondary) const {
    return SameText(Primary, primary) && SameText(Secondary, secondary);
  }
};

void Walk(TMimePart& root, void (TRenderState::*hook)(TMimePart&, const TWalkContext&),
          TRenderState& state) {
  root.WalkPart([&state, hook](TMimePart& part, const TWalkContext& context) {
    (state.*hook)(part, context);
  });
}

void ConvertText(TMimePart& root, const TRootType& type, TRenderState& state) {
  if (root.GetSubPartCount() == 0) {
    // A text/plain root alone seals nothing.
    if (type.Is("text", "plain")) state.ConvertTextPart(root, TWalkContext{});
  } else if (!state.HasHtml) {
    Walk(root, &TRenderState::ConvertTextPart, state);
  }
}

// The root becomes multipart/mixed with the whole former content, every
// header line of the root included, as its only sub-part.
void WrapRoot(TMimeMess& mess) {
  TMimePart copy;
  copy.AssignSubParts(mess.MessagePart);
  mess.AddPartMultipart("mixed", nullptr);
  mess.AddPart(&mess.MessagePart)->AssignSubParts(copy);
}

std::string HostCharset(THostBlocks& blocks) {
  blocks.Charset = static_cast<char*>(BeckyApi.BKA_Alloc(kCharsetBlockSize));
  if (blocks.Charset == nullptr) throw std::runtime_error("the host gave no block");
  BeckyApi.BKA_GetCharSet(nullptr, blocks.Charset, static_cast<int>(kCharsetBlockSize));
  return std::string(blocks.Charset, strnlen(blocks.Charset, kCharsetBlockSize));
}

// A new multipart/related part at the end of the (wrapped) root, holding one
// HTML part whose header is exactly four lines.
void AddHtmlPart(TMimeMess& mess, const TRootType& type, const TRenderState& state,
                 THostBlocks& blocks) {
  if (!type.Is("multipart", "mixed")) WrapRoot(mess);
  TMimePart* container = mess.AddPartMultipart("related", &mess.MessagePart);
  TMimePart* html = mess.AddPart(container);
  const std::string charset = HostCharset(blocks);
  // append rather than "..." + text: GCC 12 for i686 warns of a false overlap there.
  html->Headers.Add(std::string("Content-type: text/html; charset=").append(charset));
  html->Headers.Add("Content-Transfer-Encoding: 8bit");
  html->Headers.Add("Content-Disposition: inline");
  html->Headers.Add("Content-Description: HTML (Quendrix)");
  html->PartBody.Add("<BODY><HTML>");
  html->PartBody.Add(SnippetsInCharset(state.Html, charset));
  html->PartBody.Add("</HTML></BODY>");
}

void PlaceHtml(TMimeMess& mess, const TRootType& type, const RenderSettings& settings,
               TRenderState& state, THostBlocks& blocks) {
  if (!settings.NewTabSheet && state.HasHtml) {
    state.HtmlInserted = false;
    Walk(mess.MessagePart, &TRenderState::InsertHtml, state);
    // An HTML part the walk cannot reach, or one in signed or encrypted
    // content, must not lose the pictures: they get a part of their own.
    if (state.HtmlInserted) return;
  }
  AddHtmlPart(mess, type, state, blocks);
}

// Appends the marker. A blank "X-Quendrix" line that the render went ahead
// on would be found before it and hide it, so every opening would render the
// mail again; such lines carry nothing and go. "X-Quendrix:  " then
// "X-Quendrix:ALREADY-ADDED;" leaves only the second.
void MarkProcessed(THeaderList& custom_headers) {
  custom_headers.RemoveIf([](std::string_view line) {
    return StartsWithText(line, "X-Quendrix") && TrimView(SeparateRight(line, ":")).empty();
  });
  custom_headers.Add("X-Quendrix:ALREADY-ADDED;");
}

// The message lives here alone, so it is gone (and with it every view of
// the host's source) when the render's message box shows up.
void Render(std::string_view mail_id, const RenderSettings& settings, TRenderState& state,
            THostBlocks& blocks) {
  blocks.TakeSource(BeckyApi.BKA_GetSource(std::string(mail_id).c_str()));
  if (blocks.Source == nullptr) throw std::runtime_error("the host gave no source");
  TMimeMess mess;
  // The lines view the host's block instead of holding a second copy of
  // the mail, and keep it until they go.
  mess.Lines.SetTextView(blocks.Source.get(), blocks.Source);
  mess.DecodeMessage();
  if (!TrimView(mess.Header.FindHeader("X-Quendrix")).empty()) return;
  const TRootType type{mess.MessagePart.Primary(), mess.MessagePart.Secondary};
  const TXFaceGuard xface(mess.Header.CustomHeaders);
  state.NoteHtmlReferences(mess.MessagePart);
  Walk(mess.MessagePart, &TRenderState::ExtractImages, state);
  state.FinishPictures();
  // Every picture has its name now; the rest of the render (the boundaries'
  // tick waits among it) names none.
  if (BeckyApi.QUENDRIX_PicturesPlaced != nullptr) BeckyApi.QUENDRIX_PicturesPlaced();
  if (!state.ImagesFound) return;
  if (settings.ConvertText) ConvertText(mess.MessagePart, type, state);
  PlaceHtml(mess, type, settings, state, blocks);
  MarkProcessed(mess.Header.CustomHeaders);
  mess.EncodeMessage();
  // The model (the decoded pictures and the entries of every line read among
  // it) goes before the new text is built, so that it is never alive beside
  // that text, and the new lines go before the host takes it. The host's
  // source block is still freed last, after BKA_SetSource.
  TLineList lines = std::move(mess.Lines);
  mess.MessagePart.Clear();
  mess.MessagePart.Lines.Clear();
  mess.Header.Clear();
  mess.Lines.Clear();
  // Nor are the new lines' entries: the text is made from the runs of bytes
  // they stand for.
  const TLineList::TTextRuns runs = lines.TextRuns();
  lines.Clear();
  std::string text;
  text.reserve(runs.size);
  platform::AdviseLargeBuffer(text.data(), text.capacity());
  runs.AppendTo(text);
  xface.Restore(text);
  BeckyApi.BKA_SetSource("TEMP", text.c_str());
}

}  // namespace

void RenderMail(std::string_view mail_id, const RenderSettings& settings) {
  try {
    THostBlocks blocks;
    TRenderState state(settings);
    try {
      Render(mail_id, settings, state, blocks);
    } catch (...) {
      platform::DiagnoseCurrentFailure("rendering a mail");
      platform::ShowMessage(RefreshErrorText);
    }
  } catch (...) {
    // Nothing may reach the host's call; a failure here is one of building
    // the render itself, before any host call.
    platform::DiagnoseCurrentFailure("preparing a render");
  }
}

}  // namespace quendrix
