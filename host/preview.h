// The preview page of a rendered mail: what a mail client would show.
#pragma once

#include <string>

namespace quendrix::host {

// An HTML page (UTF-8) with From, To, Subject and Date, then every text/html
// part in tree order, each in a sandboxed frame under a policy that lets no
// script run and nothing but the local pictures load, or the text/plain
// parts in <pre> when there is none.
// Picture paths under temp_folder become file: URLs so a browser finds them.
// A source that cannot be parsed gives a page saying so.
std::string PreviewPage(const std::string& source, const std::string& temp_folder);

}  // namespace quendrix::host
