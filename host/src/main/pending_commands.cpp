#include "pending_commands.hpp"

#include "args.hpp"
#include "media/png_export_body.hpp"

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

Result<CommandPlan> prepare_save_canvas_png(const Invocation& invocation, const CommandServices&) {
    auto body = parse_png_export_body(invocation.body);
    if (!body) return body.failure();
    return CommandPlan::blocking([]() -> CommandOutcome { return fail(command_not_available("save_canvas_png")); });
}

Result<CommandPlan> prepare_read_image_path(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs& a) {
        auto target = a.text("target");
        if (!target) return Status(target.failure());
        return first_failure(a.optional_text("projectPath"));
    });
}

Result<CommandPlan> prepare_choose_image_path(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs& a) { return first_failure(a.optional_text("language")); });
}

Result<CommandPlan> prepare_open_comment_link(const Invocation& invocation, const CommandServices&) {
    return unavailable(invocation, [](const CommandArgs& a) {
        auto target = a.text("target");
        if (!target) return Status(target.failure());
        return first_failure(a.optional_text("projectPath"));
    });
}

Result<CommandPlan> prepare_service_request(const Invocation& invocation, const CommandServices&) {
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    Status decoded = first_failure(args->text("service"), args->text("path"), args->text("method"),
                                   args->optional_text("body"), args->optional_text("token"));
    if (!decoded) return decoded.failure();
    return CommandPlan::in_task([]() -> CommandOutcome { return fail(command_not_available("service_request")); });
}

}  // namespace vellicor
