/*
 * Prepares commands that check their arguments and then answer "not available". Each prepare
 * function parses the body first, and a bad argument fails at once, before a plan exists.
 * Well-formed arguments give a plan whose run produces the "not available" failure; the decoded
 * values themselves are dropped.
 */
#include "pending_commands.hpp"

#include "args.hpp"

namespace vellicor {

std::string command_not_available(const std::string& name) {
    return "Command " + name + " is not available in this version of Vellicor yet.";
}

namespace {

// Reads the arguments with `decode`, then answers "not available".
template <class Decode>
Result<CommandPlan> unavailable(const Invocation& invocation, Decode decode) {
    // Two stages can fail here: parsing the body as a whole, then decode, which picks out single
    // arguments. Either failure is returned in place of a plan.
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    Status decoded = decode(*args);
    if (!decoded) return decoded.failure();
    // The name is copied into the closure because the plan may run after the invocation reference
    // has ceased to be valid.
    return CommandPlan::blocking([name = invocation.name]() -> CommandOutcome { return fail(command_not_available(name)); });
}

// Returns the failure of the leftmost failed result, or success when there is none. If the second
// and third both failed, the second is reported. The caller has evaluated all the results by then,
// so it picks which error is shown but does not stop later reads.
template <class... R>
Status first_failure(const R&... results) {
    Status status = done();
    ((status.ok() && !results.ok() ? (void)(status = results.failure()) : (void)0), ...);
    return status;
}

}  // namespace

Result<CommandPlan> prepare_library_list(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs&) { return done(); });
}

Result<CommandPlan> prepare_library_edit(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs& a) {
        // The required texts are read one by one with early returns, so a missing action is
        // reported before path is even looked at; the optional ones are then checked together.
        auto action = a.text("action");
        if (!action) return Status(action.failure());
        auto path = a.text("path");
        if (!path) return Status(path.failure());
        return first_failure(a.optional_text("destination"), a.optional_text("contents"), a.optional_flag("skipExisting"));
    });
}

Result<CommandPlan> prepare_library_cache_account(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs& a) {
        auto key = a.text("key");
        if (!key) return Status(key.failure());
        return first_failure(a.text("contents"));
    });
}

// Repeats the steps of unavailable() because its plan is made with in_task, where the helper makes
// a blocking one. The closure captures nothing, as the command name is written out in it.
Result<CommandPlan> prepare_service_request(const Invocation& invocation, const CommandServices&) {
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    Status decoded = first_failure(args->text("service"), args->text("path"), args->text("method"),
                                   args->optional_text("body"), args->optional_text("token"));
    if (!decoded) return decoded.failure();
    return CommandPlan::in_task([]() -> CommandOutcome { return fail(command_not_available("service_request")); });
}

Result<CommandPlan> prepare_telemetry_put(const Invocation& invocation, const CommandServices&) {
    // The event is fetched with value() and not text(), so it is not read as a text argument here.
    return unavailable(invocation, [](const CommandArgs& a) { return first_failure(a.value("event")); });
}

Result<CommandPlan> prepare_telemetry_list(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs&) { return done(); });
}

Result<CommandPlan> prepare_telemetry_remove(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs& a) { return first_failure(a.text_list("ids")); });
}

}  // namespace vellicor
