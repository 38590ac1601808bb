// The host command `service_request`: the page's one way onto the network.
#pragma once

#include "main/command.hpp"
#include "network/service_request.hpp"

namespace vellicor {

// Decodes {service, path, method, body?, token?} and runs the exchange on a
// thread of its own, with the production configuration.
Result<CommandPlan> prepare_service_request(const Invocation&, const CommandServices&);

// The command's reply, which the page gets as {body, retryAfter, status}: the
// line {"retryAfter":…,"status":…} and then the body's text as it is, taken
// over rather than escaped into a JSON string of tens of megabytes.
CommandReply service_command_reply(ServiceResponse response);

}  // namespace vellicor
