/*
 * Answers the two questions asked before the shell acts on a page's command: whether that command
 * may run, and what its arguments say. A refusal comes back as failure text, and nothing is
 * changed here.
 */
#include "shell_commands.hpp"

#include <string>

#include "json_text.hpp"
#include "url_text.hpp"

namespace vellicor {

Status admit_shell_command(const PermissionTables& tables, std::string_view name, std::string_view window_label) {
    // The grant is looked up first, so a command without one gets the same answer whether or not
    // the shell carries it out.
    if (!is_call_allowed(tables, name, window_label))
        return fail(to_valid_utf8(name) + " not allowed: the page holds no permission for this command");
    // A grant alone runs nothing: only the commands carried out here do.
    if (name != kSetFullscreen) return fail("Command " + to_valid_utf8(name) + " not found");
    return done();
}

Result<bool> read_fullscreen_args(std::string_view body, std::string_view window_label) {
    auto args = parse_json_text(body);
    // The order matters: `value` is looked up only once the body is known to be an object that
    // holds it.
    if (!args || !args->is_object() || !args->contains("value") || !(*args)["value"].is_boolean())
        return fail("invalid args `value` for command `set_fullscreen`: expected a boolean");
    auto label = args->find("label");
    // A `label` of null counts as given and is refused, as it is not a string.
    if (label != args->end() && (!label->is_string() || label->get<std::string>() != window_label))
        return fail("window not found");
    return (*args)["value"].get<bool>();
}

}  // namespace vellicor
