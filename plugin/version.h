// The plug-in's version and description, read by the C++ code and by the
// resource compiler (quendrix.rc), whose preprocessor knows macros only.
#pragma once

#define QUENDRIX_VERSION_TEXT "3.0.0c"
// Windows shows a file's version as four numbers (Properties, Details): the
// letter after 3.0.0 is the fourth, counted from a = 1.
#define QUENDRIX_VERSION_NUMBERS 3, 0, 0, 3
#define QUENDRIX_DESCRIPTION_TEXT "This is a plugin for showing the images enclosed with the mail."
