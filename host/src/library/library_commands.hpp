// The node library's host commands: library_list, library_edit and
// library_cache_account, each one job on the blocking pool.
#pragma once

#include "main/command.hpp"

namespace vellicor {

Result<CommandPlan> prepare_library_list(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_library_edit(const Invocation&, const CommandServices&);
Result<CommandPlan> prepare_library_cache_account(const Invocation&, const CommandServices&);

}  // namespace vellicor
