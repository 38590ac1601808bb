#include <gtest/gtest.h>

#include "main/permissions.hpp"

using namespace vellicor;

TEST(Permissions, ThePageGetsItsOwnCommandsAndTheFullScreenSwitchOnly) {
    const PermissionTables tables = resolve_permissions(Capability{});
    struct Case {
        const char* command;
        CallOrigin origin;
        const char* window;
        bool allowed;
    } cases[] = {
        {"plugin:window|set_fullscreen", CallOrigin::Local, "main", true},
        {"plugin:window|set_fullscreen", CallOrigin::Remote, "main", false},
        {"plugin:window|set_fullscreen", CallOrigin::Local, "other", false},
        {"plugin:window|set_title", CallOrigin::Local, "main", false},
        {"plugin:window|close", CallOrigin::Local, "main", false},
        {"plugin:dialog|open", CallOrigin::Local, "main", false},
        {"plugin:app|exit", CallOrigin::Local, "main", false},
        {"plugin:nothing|at_all", CallOrigin::Local, "main", false},
        {"save_project", CallOrigin::Local, "main", true},
        {"made_up_command", CallOrigin::Local, "main", true},  // refused later by the dispatch
        {"save_project", CallOrigin::Remote, "main", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_call_allowed(tables, c.command, c.origin, c.window), c.allowed) << c.command;
}
