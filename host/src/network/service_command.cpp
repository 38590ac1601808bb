/*
 * Turns a command's arguments into a ServiceRequest, performs it on a thread of its own and packs
 * the response for the page. Bad arguments fail while the plan is prepared, before any request is
 * made.
 */
#include "service_command.hpp"

#include "main/args.hpp"
#include "main/json_writer.hpp"

namespace vellicor {

Result<CommandPlan> prepare_service_request(const Invocation& invocation, const CommandServices&) {
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    ServiceRequest request;
    // The service, path and method are required, while body and token may be left out. The first
    // argument that fails ends the preparation with its own failure.
    auto service = args->text("service");
    if (!service) return service.failure();
    auto path = args->text("path");
    if (!path) return path.failure();
    auto method = args->text("method");
    if (!method) return method.failure();
    auto body = args->optional_text("body");
    if (!body) return body.failure();
    auto token = args->optional_text("token");
    if (!token) return token.failure();
    request.service = std::move(*service);
    request.path = std::move(*path);
    request.method = std::move(*method);
    request.body = std::move(*body);
    request.token = std::move(*token);

    // A request may wait up to 45 s: it gets a thread of its own so that it
    // never holds one of the few command workers.
    return CommandPlan::own_thread([request = std::move(request)]() -> CommandOutcome {
        // The lambda owns the request, so it doesn't depend on the invocation or the parsed
        // arguments still existing when the thread runs.
        auto response = perform_service_request(production_service_config(), request);
        if (!response) return response.failure();
        return service_command_reply(std::move(response).value());
    });
}

// The head is one JSON line ended by a line feed, such as {"retryAfter":null,"status":200}. The
// response body is moved along separately, so it is neither escaped nor copied into the JSON.
CommandReply service_command_reply(ServiceResponse response) {
    std::string head = "{\"retryAfter\":";
    if (response.retry_after)
        append_json_string(head, *response.retry_after);
    else
        head += "null";
    head += ",\"status\":";
    head += std::to_string(response.status);
    head += "}\n";
    return CommandReply::service(std::move(head), std::move(response.body));
}

}  // namespace vellicor
