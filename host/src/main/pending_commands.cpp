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
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    Status decoded = decode(*args);
    if (!decoded) return decoded.failure();
    return CommandPlan::blocking([name = invocation.name]() -> CommandOutcome { return fail(command_not_available(name)); });
}

template <class... R>
Status first_failure(const R&... results) {
    Status status = done();
    ((status.ok() && !results.ok() ? (void)(status = results.failure()) : (void)0), ...);
    return status;
}

}  // namespace

Result<CommandPlan> prepare_telemetry_put(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs& a) { return first_failure(a.value("event")); });
}

Result<CommandPlan> prepare_telemetry_list(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs&) { return done(); });
}

Result<CommandPlan> prepare_telemetry_remove(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs& a) { return first_failure(a.text_list("ids")); });
}

}  // namespace vellicor
