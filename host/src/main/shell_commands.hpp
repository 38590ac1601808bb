// The shell's own ("plugin:") commands as the page calls them: whether the
// page may call the one named, and the arguments of the one that this shell
// carries out, the full-screen switch. The shell only acts on the outcome.
#pragma once

#include <cstddef>
#include <string_view>

#include "permissions.hpp"
#include "result.hpp"

namespace vellicor {

// The largest body that a shell command takes: a small JSON object.
inline constexpr size_t kShellCommandBodyLimit = 64 * 1024;

// Whether the page in the window `window_label` may call the shell command
// `name`, decided before its body is read: it needs a grant, and it must be a
// command that this shell carries out.
Status admit_shell_command(const PermissionTables& tables, std::string_view name, std::string_view window_label);

// The full-screen switch's arguments: `value`, a boolean, and the optional
// `label`, which must name the calling window. True asks for full screen.
Result<bool> read_fullscreen_args(std::string_view body, std::string_view window_label);

}  // namespace vellicor
