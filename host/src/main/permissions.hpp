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
    bool local = true;
    std::vector<std::string> windows{"main"};
    std::vector<std::string> permissions{"core:default", "core:window:allow-set-fullscreen"};
};

struct CommandGrant {
    bool local = true;
    std::vector<std::string> windows;
};

struct PermissionTables {
    std::map<std::string, std::vector<CommandGrant>> allowed;
    std::map<std::string, std::vector<CommandGrant>> denied;
    bool check_own_commands = false;
};

// The shell's own commands that exist in this shell, resolved from the capability.
PermissionTables resolve_permissions(const Capability& capability);

inline constexpr std::string_view kShellCommandPrefix = "plugin:";
inline constexpr std::string_view kSetFullscreen = "plugin:window|set_fullscreen";

enum class CallOrigin { Local, Remote };

// The access rule: own commands pass from the local page; a shell command runs
// only when a grant matches the origin and the window label.
bool is_call_allowed(const PermissionTables& tables, std::string_view command, CallOrigin origin,
                     std::string_view window_label);

}  // namespace vellicor
