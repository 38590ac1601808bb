#include "permissions.hpp"

namespace vellicor {

PermissionTables resolve_permissions(const Capability& capability) {
    PermissionTables tables;
    const CommandGrant grant{capability.local, capability.windows};
    for (const auto& permission : capability.permissions) {
        // The shell here offers one command of its own, the full-screen switch;
        // the default sets grant nothing that it implements.
        if (permission == "core:window:allow-set-fullscreen") tables.allowed[std::string(kSetFullscreen)].push_back(grant);
    }
    return tables;
}

bool is_call_allowed(const PermissionTables& tables, std::string_view command, CallOrigin origin,
                     std::string_view window_label) {
    const bool shell_command = command.substr(0, kShellCommandPrefix.size()) == kShellCommandPrefix;
    if (!shell_command && !tables.check_own_commands) return origin == CallOrigin::Local;
    const std::string key(command);
    auto matches = [&](const std::vector<CommandGrant>& grants) {
        for (const auto& grant : grants) {
            if (grant.local != (origin == CallOrigin::Local)) continue;
            for (const auto& pattern : grant.windows)
                if (pattern == window_label) return true;
        }
        return false;
    };
    if (auto it = tables.denied.find(key); it != tables.denied.end() && matches(it->second)) return false;
    auto it = tables.allowed.find(key);
    return it != tables.allowed.end() && matches(it->second);
}

}  // namespace vellicor
