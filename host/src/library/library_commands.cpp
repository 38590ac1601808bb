/*
 * Turns the arguments of the library commands into jobs for the blocking pool. Each prepare
 * function reads its arguments first and returns their failure directly, so a malformed call never
 * reaches the disk. The file work sits in the lambda of the plan, which owns the values it needs
 * and does not refer back to the invocation.
 */
#include "library/library_commands.hpp"

#include "library/library_cache.hpp"
#include "library/library_edit.hpp"
#include "library/library_home.hpp"
#include "library/library_scan.hpp"
#include "main/args.hpp"

namespace vellicor {

Result<CommandPlan> prepare_library_list(const Invocation& invocation, const CommandServices&) {
    // No argument is read from the result; parsing only makes a malformed body fail.
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    return CommandPlan::blocking([]() -> CommandOutcome {
        auto library = open_library_folder();
        if (!library) return library.failure();
        auto reply = library_list_json(*library);
        if (!reply) return reply.failure();
        return CommandReply::json_text(std::move(reply).value());
    });
}

Result<CommandPlan> prepare_library_edit(const Invocation& invocation, const CommandServices&) {
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    LibraryEditRequest request;
    auto action = args->text("action");
    if (!action) return action.failure();
    // The action is passed on unchecked; library_edit refuses an unknown one.
    request.action = std::move(*action);
    auto path = args->text("path");
    if (!path) return path.failure();
    request.path = std::move(*path);
    // Whether a missing destination or missing contents is an error depends on the action, so both
    // stay optional here and the edit decides.
    auto destination = args->optional_text("destination");
    if (!destination) return destination.failure();
    request.destination = std::move(*destination);
    auto contents = args->optional_text("contents");
    if (!contents) return contents.failure();
    request.contents = std::move(*contents);
    auto skip = args->optional_flag("skipExisting");
    if (!skip) return skip.failure();
    request.skip_existing = *skip;
    return CommandPlan::blocking(
        [request = std::move(request)]() -> CommandOutcome { return null_or_failure(library_edit(request)); });
}

Result<CommandPlan> prepare_library_cache_account(const Invocation& invocation, const CommandServices&) {
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    auto key = args->text("key");
    if (!key) return key.failure();
    auto contents = args->take_text("contents");
    if (!contents) return contents.failure();
    return CommandPlan::blocking([key = std::move(*key), contents = std::move(*contents)]() -> CommandOutcome {
        // The key's form is checked inside the job, so a bad key fails when the plan runs, not
        // while it is prepared.
        return null_or_failure(library_cache_account(key, contents));
    });
}

}  // namespace vellicor
