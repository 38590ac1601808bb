// Which of the shell's own ("plugin:") commands the page may call, and the
// rule that admits a call.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

struct Capability {
    std::string identifier = "main-window";
    std::vector<std::string> windows{"main"};
    std::vector<std::string> permissions{"core:default", "core:window:allow-set-fullscreen"};
};

// The shell commands granted to the application's own page: each command key
// with the labels of the windows whose page may call it. Nothing else is
// granted, and nothing needs denying.
struct PermissionTables {
    std::map<std::string, std::vector<std::string>> allowed;
};

// The shell's own commands that exist in this shell, resolved from the capability.
PermissionTables resolve_permissions(const Capability& capability);

inline constexpr std::string_view kShellCommandPrefix = "plugin:";
inline constexpr std::string_view kSetFullscreen = "plugin:window|set_fullscreen";

bool is_shell_command(std::string_view command);

// The access rule for calls from the application's own page (the shell
// refuses every other page before it asks): the program's own commands pass;
// a shell command runs only when the tables grant it to the calling window.
bool is_call_allowed(const PermissionTables& tables, std::string_view command, std::string_view window_label);

}  // namespace vellicor
