#include "telemetry/telemetry_commands.hpp"

#include "main/args.hpp"
#include "telemetry/telemetry_queue.hpp"

namespace vellicor {

Result<CommandPlan> prepare_telemetry_put(const Invocation& invocation, const CommandServices&) {
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    auto event = args->value("event");
    if (!event) return event.failure();
    auto folder = telemetry_events_dir();
    if (!folder) return folder.failure();
    return CommandPlan::blocking([folder = std::move(*folder), event = std::move(*event)]() -> CommandOutcome {
        return null_or_failure(put_event(folder, event));
    });
}

Result<CommandPlan> prepare_telemetry_list(const Invocation& invocation, const CommandServices&) {
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    auto folder = telemetry_events_dir();
    if (!folder) return folder.failure();
    return CommandPlan::blocking([folder = std::move(*folder)]() -> CommandOutcome {
        auto events = list_events(folder);
        if (!events) return events.failure();
        return CommandReply::json_text(std::move(events).value());
    });
}

Result<CommandPlan> prepare_telemetry_remove(const Invocation& invocation, const CommandServices&) {
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    auto ids = args->text_list("ids");
    if (!ids) return ids.failure();
    auto folder = telemetry_events_dir();
    if (!folder) return folder.failure();
    return CommandPlan::blocking([folder = std::move(*folder), ids = std::move(*ids)]() -> CommandOutcome {
        return null_or_failure(remove_events(folder, ids));
    });
}

}  // namespace vellicor
