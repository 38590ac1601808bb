// The host commands of the desktop telemetry queue: telemetry_put,
// telemetry_list and telemetry_remove. Each resolves the queue folder in its
// task, then does its file work as one job on the blocking pool.
#pragma once

#include "main/command.hpp"

namespace vellicor {

Result<CommandPlan> prepare_telemetry_put(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_telemetry_list(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_telemetry_remove(const Invocation&, const CommandServices&);

}  // namespace vellicor
