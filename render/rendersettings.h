// What one render is asked to do: the user's four switches and picture
// template as plain values. The plug-in fills them from its dialog when a
// render starts; nothing below it reads a control.
#pragma once

#include <string>

namespace quendrix {

struct RenderSettings {
  bool UUEncode = true;     // plain text is searched for UU-encoded pictures
  bool DelUUEncode = true;  // a picture's UU block leaves the text it was in
  bool NewTabSheet = true;  // the pictures always get an HTML part of their own
  bool ConvertText = true;  // plain text of a mail with pictures is shown as HTML
  // One snippet per picture: "%n" becomes the file name, "%f" its path.
  std::string Template;
};

}  // namespace quendrix
