/*
 * Checks which calls from the page get through and how their arguments are read. Permission tables
 * resolved from a default capability say which window may call what; shell admission consults
 * those tables and also whether the shell carries the command out. Reading the arguments turns a
 * JSON body into on, off or a refusal, and the command table gives known names a body limit. The
 * tests call these functions directly, with no window or page.
 */
#include <gtest/gtest.h>

#include "main/dispatch.hpp"
#include "main/permissions.hpp"
#include "main/shell_commands.hpp"

using namespace vellicor;

TEST(Permissions, ThePageGetsItsOwnCommandsAndTheFullScreenSwitchOnly) {
    const PermissionTables tables = resolve_permissions(Capability{});
    struct Case {
        const char* command;
        const char* window;
        bool allowed;
    } cases[] = {
        {"plugin:window|set_fullscreen", "main", true},
        {"plugin:window|set_fullscreen", "other", false},
        {"plugin:window|set_title", "main", false},
        {"plugin:window|close", "main", false},
        {"plugin:dialog|open", "main", false},
        {"plugin:app|exit", "main", false},
        {"plugin:nothing|at_all", "main", false},
        {"save_project", "main", true},
        {"made_up_command", "main", true},  // refused later by the dispatch
    };
    for (const auto& c : cases) EXPECT_EQ(is_call_allowed(tables, c.command, c.window), c.allowed) << c.command;
}

// Permission is judged before existence: the ungranted close is "not allowed", while set_title,
// granted by hand below, gets as far as "not found".
TEST(ShellCommands, OnlyTheFullScreenSwitchRunsWhateverIsGranted) {
    PermissionTables tables = resolve_permissions(Capability{});
    // A grant for a command that this shell does not carry out runs nothing.
    tables.allowed["plugin:window|set_title"] = {"main"};
    struct Case {
        const char* command;
        const char* window;
        const char* refusal;  // null: admitted
    } cases[] = {
        {"plugin:window|set_fullscreen", "main", nullptr},
        {"plugin:window|set_fullscreen", "other",
         "plugin:window|set_fullscreen not allowed: the page holds no permission for this command"},
        {"plugin:window|set_title", "main", "Command plugin:window|set_title not found"},
        {"plugin:window|close", "main", "plugin:window|close not allowed: the page holds no permission for this command"},
    };
    for (const auto& c : cases) {
        auto admitted = admit_shell_command(tables, c.command, c.window);
        // The streamed error() is evaluated only when the expectation fails, so an admitted result
        // is never asked for its error.
        if (!c.refusal)
            EXPECT_TRUE(admitted) << c.command << ": " << admitted.error();
        else
            EXPECT_EQ(admitted ? "" : admitted.error(), c.refusal) << c.command;
    }
}

TEST(ShellCommands, FullScreenArguments) {
    // Declared before the table because the cases keep its c_str() pointers. A wrong type, a
    // missing value, an array and broken JSON share this one text. A missing label is accepted,
    // but a label of the wrong type counts as an unknown window.
    const std::string bad_value = "invalid args `value` for command `set_fullscreen`: expected a boolean";
    struct Case {
        const char* body;
        const char* outcome;  // "on", "off" or the refusal
    } cases[] = {
        {R"({"label":"main","value":true})", "on"},
        {R"({"value":false})", "off"},
        {R"({"label":"other","value":true})", "window not found"},
        {R"({"label":5,"value":true})", "window not found"},
        {R"({"label":"main","value":"yes"})", bad_value.c_str()},
        {R"({"label":"main"})", bad_value.c_str()},
        {"[true]", bad_value.c_str()},
        {"{", bad_value.c_str()},
    };
    for (const auto& c : cases) {
        auto on = read_fullscreen_args(c.body, "main");
        EXPECT_EQ(on ? (*on ? "on" : "off") : on.error(), c.outcome) << c.body;
    }
}

TEST(CommandTable, EveryCommandHasABodyBoundAndUnknownNamesHaveNone) {
    struct Case {
        const char* command;
        // No value means that the name is unknown. Names match exactly, so a capital or a trailing
        // space is enough to miss. 8u << 20 is 8388608 bytes.
        std::optional<size_t> limit;
    } cases[] = {
        {"save_canvas_png", (72u << 20) + 1024},
        {"save_project", 1u << 30},
        {"save_project_as", 1u << 30},
        {"library_edit", 1u << 30},
        {"automation_finish", 1u << 30},
        {"service_request", 1u << 30},
        {"open_recent_project", 8u << 20},
        {"automation_ready", 8u << 20},
        {"telemetry_remove", 8u << 20},
        {"made_up_command", std::nullopt},
        {"Save_project", std::nullopt},
        {"save_project ", std::nullopt},
        {"plugin:window|set_fullscreen", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(command_body_limit(c.command), c.limit) << c.command;
    // A null here does not mean an unknown name: automation_ready still has its body limit above.
    EXPECT_EQ(find_command("automation_ready"), nullptr);  // answered inline, without a task
    EXPECT_NE(find_command("automation_next"), nullptr);
}
