#include "permissions.hpp"

#include <algorithm>

namespace vellicor {

PermissionTables resolve_permissions(const Capability& capability) {
    PermissionTables tables;
    for (const auto& permission : capability.permissions) {
        // The shell here offers one command of its own, the full-screen switch;
        // the default sets grant nothing that it implements.
        if (permission == "core:window:allow-set-fullscreen") {
            auto& windows = tables.allowed[std::string(kSetFullscreen)];
            windows.insert(windows.end(), capability.windows.begin(), capability.windows.end());
        }
    }
    return tables;
}

bool is_shell_command(std::string_view command) { return command.substr(0, kShellCommandPrefix.size()) == kShellCommandPrefix; }

bool is_call_allowed(const PermissionTables& tables, std::string_view command, std::string_view window_label) {
    if (!is_shell_command(command)) return true;
    auto it = tables.allowed.find(std::string(command));
    return it != tables.allowed.end() && std::find(it->second.begin(), it->second.end(), window_label) != it->second.end();
}

}  // namespace vellicor
