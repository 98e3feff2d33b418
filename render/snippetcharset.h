// The pictures' HTML is made in the system's code page (the picture names
// the host decoded, the folder it named, the user's template), but it is
// read in the charset of the HTML part that holds it. These turn it into
// that charset.
#pragma once

#include <string>
#include <string_view>

#include "codec/velchar.h"

namespace quendrix {

// The charset a viewer reads a text part labelled name in: GetCPFromID of
// it, but UTF-7 for every label that names UTF-7 ("x-unicode-2-0-utf-7",
// "iso-2022-jp=utf-7"), some of which the model takes for another set.
TMimeChar CharsetOfLabel(std::string_view name);
// Whether name holds "UTF-7" or "UTF7" in any case: viewers take such a
// label for UTF-7.
bool NamesUtf7(std::string_view name);

// The collected HTML, text in the system's code page, as bytes of an HTML
// part labelled charset_name. Each character the part's charset holds is
// written in it; each one it lacks becomes a numeric character reference
// ("&#233;"), which HTML reads as that very character in text and in
// attribute values alike, so the caption still reads right and the src
// still names the file that was written. A US-ASCII part (plain text made
// HTML keeps that label) gets every 8-bit character as a reference. The
// bytes stay as they are where
// the conversion would guess: a label the model does not know (GBK and
// Shift_JIS read on a system of that code page are the usual case; an
// unlabelled part reads in the viewer's own code page too), or a system
// code page the model has no table for.
std::string SnippetsInCharset(std::string_view ansi_html, std::string_view charset_name);

// ansi (text in the set from) written in the set to, what to lacks as
// numeric character references. ASCII is taken to be in every set.
std::string WithCharacterReferences(std::string_view ansi, TMimeChar from, TMimeChar to);

}  // namespace quendrix
