// The render driver: turns one mail into its rendered form and hands the new
// source to the host. The plug-in's callbacks call it for an opened mail and
// for the menu command.
#pragma once

#include <string_view>

#include "render/rendersettings.h"

namespace quendrix {

// Renders the mail the host knows as mail_id as settings say. The caller
// decides whether the plug-in is enabled at all. Never throws: a failure
// shows the render's message box and leaves the host's view as it was.
void RenderMail(std::string_view mail_id, const RenderSettings& settings);

}  // namespace quendrix
