// The one entry of the page's commands into the host: picks one of the 18
// commands by its exact name and starts it (17 as a task; automation_ready is
// answered inline).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "command.hpp"
#include "reply.hpp"
#include "task_runtime.hpp"

namespace vellicor {

class CommandDispatcher {
public:
    CommandDispatcher(TaskRuntime& runtime, CommandServices services) : runtime_(runtime), services_(services) {}

    // Called on the main thread for every own command of the page. Returns
    // false, without answering, when the name is none of the 18; the shell
    // then answers "Command <name> not found".
    bool dispatch_command(Invocation invocation, ReplyHandle reply);

private:
    TaskRuntime& runtime_;
    CommandServices services_;
};

// The command table entry for a name, or null (also for automation_ready,
// which has no task); names match byte for byte.
CommandPrepare find_command(std::string_view name);

// The most bytes that the named command's body may hold, or nullopt when the
// page has no command of that name. The shell asks before it reads a body.
std::optional<size_t> command_body_limit(std::string_view name);

// Runs a job, turning anything it throws into a failure text.
CommandOutcome run_guarded(const CommandJob& job);

// The texts of names and bodies the shell answers itself.
std::string command_not_found(std::string_view name);
std::string body_too_large(std::string_view name, size_t limit);

}  // namespace vellicor
