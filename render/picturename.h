// The small rules every picture of a mail goes through: which names count as
// pictures, how a name taken from the mail becomes a safe file name in the
// host's temporary folder, and how the image template becomes one snippet.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codec/velchar.h"

namespace quendrix {

// Picture names are bytes of the system's charset (GetCurCP): an 8-bit code
// page, or an East Asian one or UTF-8, whose names are read by characters,
// so that a trail byte 0x5C (the second byte of 表 or ソ in Shift_JIS) is
// never taken for "\" and no character is cut in half. Every function below takes that
// charset, the system's by default.

// The part of name from its last "." to the end, dot included, provided no
// "\" or ":" follows that dot; empty otherwise.
// ExtensionOf("photo.tar.gif") == ".gif"; ExtensionOf("a.b\\photo") == "".
std::string ExtensionOf(std::string_view name, TMimeChar charset = GetCurCP());

// Whether ext is one of .jpeg .jpg .jp2 .gif .bmp .tif .tiff .png, ignoring
// ASCII case; the dot is required: IsImageExt(".Png"), not IsImageExt("png").
bool IsImageExt(std::string_view ext);

// Whether a picture with this extension gets its snippet but no file
// (.tif and .tiff, ignoring case): the host's view cannot show them.
bool IsNoFileExt(std::string_view ext);

// The longest name SafePictureName returns, in bytes, extension included.
inline constexpr std::size_t kMaxPictureName = 200;

// A file name that stays inside the folder it is appended to, made from a
// picture name taken from the mail (bytes of charset). Rules, in order:
//  - only the text after the last "\" or "/" counts;
//  - control bytes and the characters Windows names cannot hold (<>:"|?*),
//    and "%" and "#" (which a browser reads as URL syntax) become "_"; so
//    do the bytes of an East Asian name that form no character;
//  - blanks and dots are trimmed from both ends of the stem (so "." and ".."
//    are empty, and no name is hidden on POSIX) and of the extension;
//  - a Windows device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any
//    extension) gets a leading "_";
//  - the stem is cut so that the name fits limit bytes (kMaxPictureName at
//    most), keeping the extension (an extension of 16 bytes or more is
//    dropped).
// An empty stem takes fallback_stem. Names are never empty.
// SafePictureName("../../x.jpg", "p") == "x.jpg";
// SafePictureName("CON.jpg", "p") == "_CON.jpg"; SafePictureName(".jpg", "p") == "p.jpg".
std::string SafePictureName(std::string_view name, std::string_view fallback_stem,
                            std::size_t limit = kMaxPictureName, TMimeChar charset = GetCurCP());

// A safe name with suffix put before its extension, the stem cut so that the
// result fits limit bytes: WithSuffix("a.jpg", "-2") == "a-2.jpg";
// WithSuffix("abcdef.jpg", "", 7) == "abc.jpg".
std::string WithSuffix(std::string_view name, std::string_view suffix,
                       std::size_t limit = kMaxPictureName, TMimeChar charset = GetCurCP());

// The extension a picture of this image subtype is saved with when its own
// name has none that fits, aliases included: ".jpg" for jpeg, jpg, pjpeg
// and x-jpeg; ".tif" for tiff, x-tiff and tif (which then gets no file);
// ".gif", ".bmp" (bmp, x-bmp, x-ms-bmp), ".jp2" and ".png" (png, x-png) for
// theirs; and the types no image extension names keep their own: ".webp",
// ".svg" (svg+xml), ".heic" (heic and heif), ".avif", ".ico" (x-icon,
// vnd.microsoft.icon), so that a browser takes each for what it is. Any
// other subtype gets ".png": a browser shows it by its content.
std::string ImageExtensionForType(std::string_view subtype);

// A safe name that ends in an extension of a picture, so that the temporary
// folder only ever receives pictures: a name keeps an image extension
// (IsImageExt) and one that ext, the extension of its type, names (".heif"
// for ".heic" too); any other gets ext appended, its stem cut so that the
// result fits limit bytes.
// WithImageExtension("payload.exe", ".png") == "payload.exe.png";
// WithImageExtension("IMG_1.HEIC", ".heic") == "IMG_1.HEIC";
// WithImageExtension("x.svg", ".png") == "x.svg.png".
std::string WithImageExtension(std::string_view name, std::string_view ext,
                               std::size_t limit = kMaxPictureName, TMimeChar charset = GetCurCP());

// The name a picture without one takes from its Content-ID: the id without
// its angle brackets, up to its last "@" (the whole id when it has none),
// trimmed; then it goes through SafePictureName and WithImageExtension as
// any name. NameFromContentId("<image001.png@01D5A3B2.C4E5F6A0>") ==
// "image001.png"; NameFromContentId("<ii_lq2x3y>") == "ii_lq2x3y".
std::string NameFromContentId(std::string_view content_id);

// The snippet for one picture: the first "%n" of the template replaced by
// name, then the first "%f" of that result by path; both searches exact and
// case-sensitive, and a missing placeholder is simply not replaced. The
// caller hands name and path already escaped for HTML.
std::string ExpandSnippet(std::string_view html_template, std::string_view name,
                          std::string_view path);

}  // namespace quendrix
