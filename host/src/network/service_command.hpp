// The host command `service_request`: the page's one way onto the network.
#pragma once

#include "main/command.hpp"

namespace vellicor {

// Decodes {service, path, method, body?, token?} and runs the exchange on a
// thread of its own, with the production configuration.
Result<CommandPlan> prepare_service_request(const Invocation&, const CommandServices&);

}  // namespace vellicor
