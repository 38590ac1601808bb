// The four media commands: open_comment_link, read_image_path,
// choose_image_path and save_canvas_png. Each decodes its arguments (or
// checks its raw body) in its task and does its work as one blocking job.
#pragma once

#include "main/command.hpp"

namespace vellicor {

Result<CommandPlan> prepare_open_comment_link(const Invocation& invocation, const CommandServices& services);
Result<CommandPlan> prepare_read_image_path(const Invocation& invocation, const CommandServices& services);
Result<CommandPlan> prepare_choose_image_path(const Invocation& invocation, const CommandServices& services);
Result<CommandPlan> prepare_save_canvas_png(const Invocation& invocation, const CommandServices& services);

}  // namespace vellicor
