// Commands of the node library, service and telemetry areas whose work
// is not in this build yet: each decodes its arguments like the finished
// command will, then answers that it is not available.
#pragma once

#include "command.hpp"

namespace vellicor {

Result<CommandPlan> prepare_library_list(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_library_edit(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_library_cache_account(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_service_request(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_telemetry_put(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_telemetry_list(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_telemetry_remove(const Invocation&, const CommandServices&);

// The text of a command that this build does not offer yet.
std::string command_not_available(const std::string& name);

}  // namespace vellicor
