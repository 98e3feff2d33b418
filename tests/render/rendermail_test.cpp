// RenderMail end to end: fixture mails through the fake host, the host's
// calls in order, the new source read back with the project's parser, and
// the picture files compared byte for byte with the pictures the fixtures
// were made from.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec/velcode.h"
#include "render/rendertexts.h"
#include "tests/render/render_fixture.h"
#include "util/strutil.h"

namespace quendrix::testing {
namespace {

using Calls = std::vector<std::string>;

// The full host dialogue for a one-picture mail that gets a new HTML part. Only that path asks for
// a block and the charset, and the block is freed last, after the new source has been handed over.
// Rendering in place gives a shorter list without these three calls.
const Calls kNewPartCalls = {
    "GetSource(42)", "MIMEHeader(photo.jpg)", "GetTempFolder", "Alloc(30)",
    "GetCharSet",    "SetSource(TEMP)",       "Free(source)",  "Free(block)"};

// Compared as one text with the header block of the new part, so the order of the lines, the small
// t in "Content-type" and the final line break all count.
const std::string kFourHtmlHeaderLines =
    "Content-type: text/html; charset=ISO-2022-JP\r\n"
    "Content-Transfer-Encoding: 8bit\r\n"
    "Content-Disposition: inline\r\n"
    "Content-Description: HTML (Quendrix)\r\n";

// Adds the two checks that many of these tests share, both made on the mail as parsed back by
// Result().
class RenderMailTest : public RenderTest {
 protected:
  // The new part is expected as the last child of the root: a multipart/related holding exactly
  // one HTML part. A failed ASSERT here leaves only this helper, so the calling test runs on. html
  // is the snippets joined in order. Each snippet ends in a line break of its own, so an empty
  // line comes before the closing tags.
  void ExpectNewHtmlPart(const TMimePart& root, const std::string& html) {
    ASSERT_GE(root.GetSubPartCount(), 1);
    const TMimePart& related = *root.GetSubPart(root.GetSubPartCount() - 1);
    EXPECT_TRUE(SameText(related.Primary(), "multipart"));
    EXPECT_TRUE(SameText(related.Secondary, "related"));
    ASSERT_EQ(related.GetSubPartCount(), 1);
    const TMimePart& part = *related.GetSubPart(0);
    EXPECT_EQ(part.Headers.Text(), kFourHtmlHeaderLines);
    EXPECT_EQ(part.PartBody.Text(), "<BODY><HTML>\r\n" + html + "\r\n</HTML></BODY>\r\n");
  }
  // The marker must be the last custom header, not merely present. It is what makes a later render
  // of the same mail stop, as the tests that render a rendered source show.
  void ExpectMarked(const TMimeMess& mess) {
    ASSERT_FALSE(mess.Header.CustomHeaders.Empty());
    EXPECT_EQ(mess.Header.CustomHeaders.Back(), "X-Quendrix:ALREADY-ADDED;");
  }
};

// Runs with the fixture's settings, every switch on. Both effects show in one mail: the text part
// is converted where it stands, and the picture goes into a part of its own instead of into that
// text.
TEST_F(RenderMailTest, MixedJpegNewTabSheetOnGetsRelatedPartAndConvertedText) {
  Render("render-mixed-jpeg-attachment.eml");
  EXPECT_EQ(host_.Calls, kNewPartCalls);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(FolderEntries(), Calls{"photo.jpg"});
  EXPECT_EQ(Picture("photo.jpg"), ReadSample("pictures/logo.jpg"));
  const auto mess = Result();
  const TMimePart& root = mess->MessagePart;
  EXPECT_TRUE(SameText(root.Secondary, "mixed"));
  // The converted text, the attachment as it was, and the new part at the end.
  ASSERT_EQ(root.GetSubPartCount(), 3);
  // ConvertText is on and the mail had no HTML part: its text shows as HTML.
  EXPECT_EQ(HeaderLine(*root.GetSubPart(0), "Content-Type"),
            "CONTENT-TYPE: text/html; charset=\"us-ascii\"");
  // The text is escaped before it goes between the PRE tags: <b> becomes &lt;b&gt; and a lone &
  // becomes &amp;, so the reader sees the characters that were sent.
  EXPECT_EQ(root.GetSubPart(0)->PartBody.Lines(),
            (Calls{"<HTML><BODY><PRE>", "The photo from the beach.",
                   "Tags: &lt;b&gt;sun&lt;/b&gt; &amp; sea", "</PRE></BODY></HTML>"}));
  EXPECT_TRUE(SameText(root.GetSubPart(1)->Primary(), "image"));
  ExpectNewHtmlPart(root, Snippet("photo.jpg"));
  ExpectMarked(*mess);
}

// With ConvertText off and no HTML part in the mail, there is no HTML to put the picture into. The
// new part is therefore made whichever way NewTabSheet stands, and both rounds expect the same
// calls and the same tree.
TEST_F(RenderMailTest, MixedJpegKeepsTextWhenConvertTextOff) {
  for (const bool new_sheet : {true, false}) {
    SCOPED_TRACE(new_sheet);
    // Render() does not clear what the fake host recorded, so without this the second round would
    // compare the calls of both. The folder is not cleared: photo.jpg is still there in round two,
    // and the same name is expected again.
    host_.Calls.clear();
    host_.SetSources.clear();
    settings_.ConvertText = false;
    settings_.NewTabSheet = new_sheet;
    Render("render-mixed-jpeg-attachment.eml");
    EXPECT_EQ(host_.Calls, kNewPartCalls);
    const auto mess = Result();
    const TMimePart& root = mess->MessagePart;
    ASSERT_EQ(root.GetSubPartCount(), 3);
    EXPECT_EQ(HeaderLine(*root.GetSubPart(0), "Content-Type"),
              "Content-Type: text/plain; charset=us-ascii");
    EXPECT_EQ(root.GetSubPart(0)->PartBody.Lines(),
              (Calls{"The photo from the beach.", "Tags: <b>sun</b> & sea"}));
    ExpectNewHtmlPart(root, Snippet("photo.jpg"));
  }
}

// The converted text counts as an HTML part, so with NewTabSheet off the picture goes into it and
// the root keeps its two children.
TEST_F(RenderMailTest, MixedJpegNewTabSheetOffPutsPictureIntoConvertedText) {
  settings_.NewTabSheet = false;
  Render("render-mixed-jpeg-attachment.eml");
  // No Alloc, GetCharSet or Free(block): these belong to making a new part.
  EXPECT_EQ(host_.Calls, (Calls{"GetSource(42)", "MIMEHeader(photo.jpg)", "GetTempFolder",
                                "SetSource(TEMP)", "Free(source)"}));
  const auto mess = Result();
  const TMimePart& root = mess->MessagePart;
  ASSERT_EQ(root.GetSubPartCount(), 2);
  const TMimePart& text = *root.GetSubPart(0);
  EXPECT_EQ(HeaderLine(text, "Content-Type"), "CONTENT-TYPE: text/html; charset=\"us-ascii\"");
  // The snippet is added after the closing HTML tag, not inside the PRE block, so its markup is
  // not escaped with the text.
  EXPECT_EQ(text.PartBody.Text(),
            "<HTML><BODY><PRE>\r\nThe photo from the beach.\r\n"
            "Tags: &lt;b&gt;sun&lt;/b&gt; &amp; sea\r\n</PRE></BODY></HTML>\r\n" +
                Snippet("photo.jpg"));
  ExpectMarked(*mess);
}

// A marker field without a value does not count as rendered; one with its value does. The size
// stays at 1 after the second render because SetSources still holds the result of the first.
TEST_F(RenderMailTest, BlankMarkerRendersSetMarkerStops) {
  Render("render-marker-blank.eml");
  EXPECT_EQ(host_.SetSources.size(), 1u);
  host_.Calls.clear();
  Render("render-marker-set.eml");
  // The source is read and given back, and nothing else happens: the marker is seen before a
  // picture name is decoded or the folder asked for.
  EXPECT_EQ(host_.Calls, (Calls{"GetSource(42)", "Free(source)"}));
  EXPECT_EQ(host_.SetSources.size(), 1u);
  EXPECT_TRUE(messages_.empty());
}

// The blank line would otherwise be found before the marker, and every
// opening would add the pictures once more.
TEST_F(RenderMailTest, ABlankMarkerLineGoesSoTheRenderedSourceStops) {
  Render("render-marker-blank.eml");
  ASSERT_EQ(host_.SetSources.size(), 1u);
  const std::string rendered = host_.SetSources[0];
  // First and last find agree only if the field occurs at most once. The next check rules out that
  // it is missing.
  EXPECT_EQ(rendered.find("X-Quendrix:"), rendered.rfind("X-Quendrix:"));
  EXPECT_NE(rendered.find("X-Quendrix:ALREADY-ADDED;"), std::string::npos);
  host_.Source = rendered;
  host_.Calls.clear();
  // Called directly, because Render() would load a sample over the source just set.
  RenderMail("0", settings_);
  EXPECT_EQ(host_.Calls, (Calls{"GetSource(0)", "Free(source)"}));
  EXPECT_EQ(host_.SetSources.size(), 1u);
}

// The same check for a mail that came without a marker line, so the one found in the second round
// is the one the first render wrote.
TEST_F(RenderMailTest, RenderingTheRenderedSourceAgainStops) {
  Render("render-mixed-jpeg-attachment.eml");
  ASSERT_EQ(host_.SetSources.size(), 1u);
  host_.Source = host_.SetSources[0];
  host_.Calls.clear();
  RenderMail("0", settings_);
  EXPECT_EQ(host_.Calls, (Calls{"GetSource(0)", "Free(source)"}));
  EXPECT_EQ(host_.SetSources.size(), 1u);
}

TEST_F(RenderMailTest, NoPictureGivesNothingBack) {
  Render("render-no-image.eml");
  // The attachment's name is still decoded, but without a picture the folder is not asked for and
  // no source is set. The source handed out is freed all the same.
  EXPECT_EQ(host_.Calls, (Calls{"GetSource(42)", "MIMEHeader(minutes.pdf)", "Free(source)"}));
  EXPECT_TRUE(FolderEntries().empty());
  EXPECT_TRUE(messages_.empty());
}

// The mail already has an HTML part, so the picture goes there, and the plain text beside it stays
// unconverted although ConvertText is on.
TEST_F(RenderMailTest, ExistingUtf8HtmlPartGetsPictureAndKeepsItsText) {
  settings_.NewTabSheet = false;
  Render("render-existing-html-utf8.eml");
  EXPECT_EQ(host_.Calls, (Calls{"GetSource(42)", "MIMEHeader(logo.png)", "GetTempFolder",
                                "SetSource(TEMP)", "Free(source)"}));
  EXPECT_EQ(Picture("logo.png"), ReadSample("pictures/logo.png"));
  const auto mess = Result();
  const TMimePart& root = mess->MessagePart;
  ASSERT_EQ(root.GetSubPartCount(), 2);
  const TMimePart& alternative = *root.GetSubPart(0);
  ASSERT_EQ(alternative.GetSubPartCount(), 2);
  // PartBody holds the body as sent, before its transfer encoding is undone, so an untouched
  // quoted-printable part must still show caf=C3=A9.
  EXPECT_EQ(alternative.GetSubPart(0)->PartBody.Lines(), Calls{"caf=C3=A9"});
  const TMimePart& html = *alternative.GetSubPart(1);
  EXPECT_EQ(HeaderLine(html, "Content-Type"), "Content-Type: text/html; charset=utf-8");
  // The HTML body is Base64, so the snippet cannot simply be put behind the encoded lines. Decoded
  // as a whole, the body must give the old text, UTF-8 bytes unchanged, followed by the snippet.
  EXPECT_EQ(
      DecodeBase64(html.PartBody.Text()),
      "<html><body><p>\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80 caf\xC3\xA9</p></body></html>\n" +
          Snippet("logo.png"));
}

// An alternative root offers its children as versions of one content, so a picture part added
// there would be just one more choice. The old root becomes the first child of a new
// multipart/mixed, and the HTML part the second.
TEST_F(RenderMailTest, AlternativeRootIsWrapped) {
  Render("render-alternative-uu-root.eml");
  EXPECT_EQ(Picture("logo.gif"), ReadSample("pictures/logo.gif"));
  const auto mess = Result();
  const TMimePart& root = mess->MessagePart;
  EXPECT_TRUE(SameText(root.Primary(), "multipart"));
  EXPECT_TRUE(SameText(root.Secondary, "mixed"));
  ASSERT_EQ(root.GetSubPartCount(), 2);
  const TMimePart& former = *root.GetSubPart(0);
  EXPECT_TRUE(SameText(former.Secondary, "alternative"));
  // The header lines of the mail also go with the part that was wrapped, so Subject is found on
  // the child.
  EXPECT_EQ(HeaderLine(former, "Subject"), "Subject: Alternative with a UU picture");
  ASSERT_EQ(former.GetSubPartCount(), 2);
  // DelUUEncode is on: the picture left the text.
  EXPECT_EQ(former.GetSubPart(0)->PartBody.Lines(), (Calls{"See the picture:", "Bye"}));
  ExpectNewHtmlPart(root, Snippet("logo.gif"));
  ExpectMarked(*mess);
}

TEST_F(RenderMailTest, SinglePartTextIsWrappedAndConverted) {
  Render("uu-picture-in-text.eml");
  // The length is given because the bytes contain zeros: built from the literal alone, the string
  // would end after 7 of its 43 bytes.
  EXPECT_EQ(Picture("dot.gif"),
            std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                        "\x21\xF9\x04\x01\x00\x00\x00\x00\x2C\x00\x00\x00\x00"
                        "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                        43));
  const auto mess = Result();
  const TMimePart& root = mess->MessagePart;
  ASSERT_EQ(root.GetSubPartCount(), 2);
  const TMimePart& text = *root.GetSubPart(0);
  EXPECT_EQ(HeaderLine(text, "Content-Type"), "CONTENT-TYPE: text/html; charset=\"us-ascii\"");
  // The uuencoded block is gone, while two empty lines remain between the sentences around it.
  EXPECT_EQ(text.PartBody.Lines(), (Calls{"<HTML><BODY><PRE>", "Here is the picture, uuencoded:",
                                          "", "", "Regards, Judy", "</PRE></BODY></HTML>"}));
  ExpectNewHtmlPart(root, Snippet("dot.gif"));
}

// The searches include the line breaks on both sides, so each field must stand as a whole line.
// X-Face-Other only begins like the face field and has to keep its own form, with the blank after
// the colon.
TEST_F(RenderMailTest, EveryXFaceLineIsKept) {
  Render("render-xface-lines.eml");
  ASSERT_EQ(host_.SetSources.size(), 1u);
  const std::string& source = host_.SetSources[0];
  EXPECT_NE(source.find("\r\nX-Face:\"8ZK1^2PqlR%Qt~=?eY6nB!Vv0W5<3Bd1Ek/Jm|Qv \"Xh7;cT+4nF\r\n"),
            std::string::npos);
  EXPECT_NE(source.find("\r\nX-Face:second-face-value\r\n"), std::string::npos);
  EXPECT_NE(source.find("\r\nX-Face-Other: not a face\r\n"), std::string::npos);
  const auto mess = Result();
  // With two such fields in the mail, the lookup gives the first.
  EXPECT_EQ(mess->Header.FindHeader("X-Face"),
            "\"8ZK1^2PqlR%Qt~=?eY6nB!Vv0W5<3Bd1Ek/Jm|Qv \"Xh7;cT+4nF");
}

// The render does not create the missing folder, so writing the picture fails. The user gets one
// general message, the diagnostic names the file, and the source is freed without a new one being
// set.
TEST_F(RenderMailTest, WriteFailureShowsOneMessageAndGivesNothingBack) {
  host_.TempFolder = (base_ / "missing").string() + "/";
  Render("render-mixed-jpeg-attachment.eml");
  EXPECT_EQ(messages_, Calls{RefreshErrorText});
  EXPECT_EQ(diagnostics_, Calls{"rendering a mail: cannot write the picture file " +
                                host_.TempFolder + "photo.jpg"});
  EXPECT_TRUE(host_.SetSources.empty());
  EXPECT_EQ(host_.Calls,
            (Calls{"GetSource(42)", "MIMEHeader(photo.jpg)", "GetTempFolder", "Free(source)"}));
}

// A host that renders several mails at once hears when a render's pictures
// have their names, so that the next mail may name its own: once, after the
// last picture and before the new source is made; never for a mail left
// alone unread, nor for a render that failed on its way (its end tells).
TEST_F(RenderMailTest, TheHostHearsOnceThePicturesArePlaced) {
  // The host has to offer this call. The other tests do not, which is why their exact call lists
  // have no PicturesPlaced.
  host_.OfferPicturesPlaced();
  const struct {
    const char* sample;
    bool told;
  } cases[] = {{"render-mixed-jpeg-attachment.eml", true},
               {"render-uu-pictures.eml", true},
               {"multipart-two-picture-attachments.eml", true},
               {"render-no-image.eml", true},
               {"render-marker-set.eml", false}};
  for (const auto& c : cases) {
    host_.Calls.clear();
    Render(c.sample);
    const auto told = std::find(host_.Calls.begin(), host_.Calls.end(), "PicturesPlaced");
    // This has to be an ASSERT: the checks below use told as a real position, and it is one only
    // if the call was made.
    ASSERT_EQ(std::count(host_.Calls.begin(), host_.Calls.end(), "PicturesPlaced"), c.told ? 1 : 0)
        << c.sample;
    if (!c.told) continue;
    EXPECT_EQ(std::find(told, host_.Calls.end(), "GetTempFolder"), host_.Calls.end()) << c.sample;
    // Searching from the start up to told gives told itself when nothing is found, so equality
    // means the block was not asked for before the notice.
    EXPECT_EQ(std::find(host_.Calls.begin(), told, "Alloc(30)"), told) << c.sample;
    EXPECT_EQ(std::find(host_.Calls.begin(), told, "SetSource(TEMP)"), told) << c.sample;
  }
  EXPECT_TRUE(messages_.empty());
  host_.Calls.clear();
  host_.TempFolder = (base_ / "missing").string() + "/";
  Render("render-mixed-jpeg-attachment.eml");
  EXPECT_EQ(messages_, Calls{RefreshErrorText});
  EXPECT_EQ(std::count(host_.Calls.begin(), host_.Calls.end(), "PicturesPlaced"), 0);
}

// Each failure frees just what was received: nothing when there was no source, and only the source
// when there was no block. The messages of both renders add up, hence two of each.
TEST_F(RenderMailTest, HostFailuresShowOneMessageAndFreeWhatWasHandedOut) {
  host_.NoSource = true;
  Render("render-mixed-jpeg-attachment.eml");
  EXPECT_EQ(host_.Calls, Calls{"GetSource(42)"});
  host_.NoSource = false;
  host_.NoBlock = true;
  host_.Calls.clear();
  Render("render-mixed-jpeg-attachment.eml");
  EXPECT_EQ(host_.Calls, (Calls{"GetSource(42)", "MIMEHeader(photo.jpg)", "GetTempFolder",
                                "Alloc(30)", "Free(source)"}));
  EXPECT_EQ(messages_, (Calls{RefreshErrorText, RefreshErrorText}));
  EXPECT_EQ(diagnostics_, (Calls{"rendering a mail: the host gave no source",
                                 "rendering a mail: the host gave no block"}));
  EXPECT_TRUE(host_.SetSources.empty());
}

TEST_F(RenderMailTest, UUPicturesLeaveTheTextWithDelUUEncodeOn) {
  Render("render-uu-pictures.eml");
  // The folder is asked for once per picture, three times, though only two files result, since the
  // TIFF is not written. MIMEHeader is absent because these names do not come from part headers.
  EXPECT_EQ(host_.Calls,
            (Calls{"GetSource(42)", "GetTempFolder", "GetTempFolder", "GetTempFolder", "Alloc(30)",
                   "GetCharSet", "SetSource(TEMP)", "Free(source)", "Free(block)"}));
  EXPECT_EQ(FolderEntries(), (Calls{"a.Png", "logo.gif"}));
  EXPECT_EQ(Picture("logo.gif"), ReadSample("pictures/logo.gif"));
  EXPECT_EQ(Picture("a.Png"), ReadSample("pictures/logo.png"));
  const auto mess = Result();
  const TMimePart& root = mess->MessagePart;
  ASSERT_EQ(root.GetSubPartCount(), 2);
  // notes.txt is no picture, so its block stays in the text and is escaped like the rest: &
  // becomes &amp;, while the double quote stays as it is.
  EXPECT_EQ(root.GetSubPart(0)->PartBody.Lines(),
            (Calls{"<HTML><BODY><PRE>", "Three pictures and a note.", "", "", "begin 644 notes.txt",
                   ",:G5S=\"!A(&amp;YO=&amp;4*", "`", "end", "", "", "", "The end of the text.",
                   "</PRE></BODY></HTML>"}));
  ExpectNewHtmlPart(root, Snippet("logo.gif") + Snippet("scan.tif") + Snippet("a.Png"));
}

// The pictures are still written and shown, but the text must equal the body of the sample parsed
// by the same reader. ConvertText has to be off too, or the text would be escaped and wrapped in
// tags.
TEST_F(RenderMailTest, UUPicturesStayInTheTextWithDelUUEncodeOff) {
  settings_.DelUUEncode = false;
  settings_.ConvertText = false;
  Render("render-uu-pictures.eml");
  EXPECT_EQ(FolderEntries(), (Calls{"a.Png", "logo.gif"}));
  EXPECT_EQ(Picture("logo.gif"), ReadSample("pictures/logo.gif"));
  const auto mess = Result();
  TMimeMess original;
  original.Lines.SetText(ReadSample("render-uu-pictures.eml"));
  original.DecodeMessage();
  ASSERT_EQ(mess->MessagePart.GetSubPartCount(), 2);
  EXPECT_EQ(mess->MessagePart.GetSubPart(0)->PartBody, original.MessagePart.PartBody);
}

// The picture the HTML shows through cid: is left to it; the inline one
// without a Content-ID and the one without a disposition are shown.
TEST_F(RenderMailTest, InlinePicturesTheHtmlShowsAreLeftToIt) {
  settings_.NewTabSheet = false;
  Render("render-inline-parts.eml");
  EXPECT_EQ(host_.Calls, (Calls{"GetSource(42)", "MIMEHeader(inline.png)", "GetTempFolder",
                                "GetTempFolder", "SetSource(TEMP)", "Free(source)"}));
  // The picture shown through cid: gets no file either, only the two that get snippets.
  EXPECT_EQ(FolderEntries(), (Calls{"inline.png", "nodisp.jpg"}));
  EXPECT_EQ(Picture("inline.png"), ReadSample("pictures/logo.png"));
  const auto mess = Result();
  const TMimePart& related = *mess->MessagePart.GetSubPart(0);
  ASSERT_EQ(related.GetSubPartCount(), 2);
  EXPECT_EQ(related.GetSubPart(0)->PartBody.Text(),
            "<p><img src=\"cid:logo@x\"></p>\r\n" + Snippet("inline.png") + Snippet("nodisp.jpg"));
}

TEST_F(RenderMailTest, TiffAttachmentGetsSnippetButNoFile) {
  Render("render-tiff-attachment.eml");
  EXPECT_TRUE(FolderEntries().empty());
  // The mail returned by Result() lives until the end of this statement, long enough for the
  // reference passed to the check.
  ExpectNewHtmlPart(Result()->MessagePart, Snippet("scan.tiff"));
}

// The text is decoded, escaped and encoded again, and keeps utf-8 rather than taking the host's
// charset. Its line ends stay \n, and here the PRE tag and the snippet follow without line breaks
// of their own.
TEST_F(RenderMailTest, Utf8Base64TextIsConvertedEscapedAndKeepsItsCharset) {
  settings_.NewTabSheet = false;
  Render("render-base64-utf8-text.eml");
  const auto mess = Result();
  const TMimePart& text = *mess->MessagePart.GetSubPart(0);
  EXPECT_EQ(HeaderLine(text, "Content-Type"), "CONTENT-TYPE: text/html; charset=\"utf-8\"");
  EXPECT_EQ(DecodeBase64(text.PartBody.Text()),
            "<HTML><BODY><PRE>&lt;script&gt;alert(1)&lt;/script&gt; \xE4\xBD\xA0\xE5\xA5\xBD "
            "\xF0\x9F\x98\x80 &amp; more\n</PRE></BODY></HTML>" +
                Snippet("logo.gif"));
}

TEST_F(RenderMailTest, HostileNamesStayInTheFolderAndOutOfTheMarkup) {
  Render("render-hostile-names.eml");
  EXPECT_TRUE(messages_.empty());
  std::vector<std::string> files;
  // The walk starts three levels above the picture folder, so a name that climbs up to three
  // levels with ".." would still turn up here with the wrong parent.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base_))
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().parent_path(), folder_) << entry.path();
      files.push_back(entry.path().filename().string());
    }
  // The entries are sorted by byte value, and a capital L comes before the underscore and the
  // small letters, so the long name is the first.
  const std::string long_name = FolderEntries()[0];
  EXPECT_EQ(long_name.substr(0, 4), "LLLL");
  EXPECT_LE(long_name.size(), 200u);
  EXPECT_EQ(long_name.substr(long_name.size() - 4), ".png");
  // CON is a reserved device name on Windows, so it gets a leading underscore. The name with the b
  // tag keeps its apostrophe and ampersand on disk; only the characters that cannot be in a
  // Windows file name are replaced.
  EXPECT_EQ(FolderEntries(),
            (Calls{long_name, "_CON.jpg", "a_b.png", "image001-2.png", "image001.png",
                   "it's _b_&.png", "picture-5.jpg", "picture-6.png", "x.gif", "x.jpg"}));
  EXPECT_EQ(files.size(), 10u);
  EXPECT_EQ(Picture("image001.png"), ReadSample("pictures/logo.png"));
  EXPECT_EQ(Picture("image001-2.png"), ReadSample("pictures/logo.gif"));
  const auto mess = Result();
  const TMimePart& root = mess->MessagePart;
  const TMimePart& html = *root.GetSubPart(root.GetSubPartCount() - 1)->GetSubPart(0);
  const std::string body = html.PartBody.Text();
  // The same file name as in the folder, but escaped for the markup: ' becomes &#39; and & becomes
  // &amp;.
  EXPECT_NE(body.find(Snippet("it&#39;s _b_&amp;.png")), std::string::npos);
  // Three pictures share this name but only two files do: one with other bytes gets "-2", and the
  // third snippet points back to the first file.
  EXPECT_NE(
      body.find(Snippet("image001.png") + Snippet("image001-2.png") + Snippet("image001.png")),
      std::string::npos);
}

TEST_F(RenderMailTest, EightBitNameIsAnsiInTheSnippetAndReadableOnDisk) {
  // The fake host's answer for the encoded name: é as the single byte E9. On disk it is C3 A9
  // where file names are UTF-8, and in the snippet it is &#233;, since E9 is 233.
  host_.Decoded["=?iso-8859-1?Q?caf=E9.png?="] = "caf\xE9.png";
  Render("render-8bit-picture-name.eml");
  // POSIX file systems take UTF-8 names; Windows takes the ANSI name itself.
  const std::string disk_name = platform::FileNamesAreUtf8() ? "caf\xC3\xA9.png" : "caf\xE9.png";
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(host_.TempFolder + disk_name, bytes));
  EXPECT_EQ(bytes, ReadSample("pictures/logo.png"));
  // One file only, so the picture was not also written under the other spelling of its name.
  EXPECT_EQ(FolderEntries().size(), 1u);
  // The new part is in the host's charset, ISO-2022-JP, which has no é: the
  // character reference still names the same file.
  ExpectNewHtmlPart(Result()->MessagePart, Snippet("caf&#233;.png"));
}

// Pictures named without an extension by a scanner that labels them
// image/x-jpeg and image/x-tiff: the names say their own types, so the JPEG
// is no ".png" and the TIFF gets its snippet but no file.
TEST_F(RenderMailTest, TypeAliasesGiveTheirOwnExtensions) {
  Render("x-jpeg-and-x-tiff-pictures-keep-their-types.eml");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(FolderEntries(), Calls{"photo.jpg"});
  EXPECT_TRUE(Picture("photo.jpg") == ReadSample("pictures/harbour.jpg"));
  ASSERT_EQ(host_.SetSources.size(), 1u);
  // The new part is sent as 8bit, so its snippet can be found in the raw source without decoding.
  EXPECT_NE(host_.SetSources[0].find(Snippet("scan.tif")), std::string::npos);
}

}  // namespace
}  // namespace quendrix::testing
