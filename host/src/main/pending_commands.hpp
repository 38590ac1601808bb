// Commands of the media and service areas whose work
// is not in this build yet: each decodes its arguments like the finished
// command will, then answers that it is not available.
#pragma once

#include "command.hpp"

namespace vellicor {

Result<CommandPlan> prepare_save_canvas_png(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_read_image_path(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_choose_image_path(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_open_comment_link(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_service_request(const Invocation&, const CommandServices&);

// The text of a command that this build does not offer yet.
std::string command_not_available(const std::string& name);

}  // namespace vellicor
