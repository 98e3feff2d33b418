// The preview page of a rendered mail: what a mail client would show.
#pragma once

#include <string>

namespace quendrix::host {

// An HTML page (UTF-8) with From, To, Cc, Subject and Date as the mail has
// them, then its text parts in tree order (of a multipart/alternative only
// the last one it can show): each text/html part in a sandboxed frame under
// a policy that lets no script of the mail run and nothing but the local
// pictures load, each text/plain part in <pre>. Every text is read in its
// own charset. A script of the page's own, allowed by its hash, gives each
// frame the height of its content.
// Picture paths under temp_folder become file: URLs so a browser finds them.
// A source that cannot be parsed gives a page saying so.
std::string PreviewPage(const std::string& source, const std::string& temp_folder);

}  // namespace quendrix::host
