#include "dispatch.hpp"

#include <array>
#include <exception>
#include <utility>

#include "automation/automation.hpp"
#include "main/pending_commands.hpp"
#include "main/project_commands.hpp"
#include "media/media_commands.hpp"

namespace vellicor {

namespace {

struct CommandEntry {
    std::string_view name;
    CommandPrepare prepare;
};

// automation_ready is absent: the dispatch answers it inline.
constexpr std::array<CommandEntry, 17> kCommands{{
    {"open_project", prepare_open_project},
    {"open_recent_project", prepare_open_recent_project},
    {"save_project", prepare_save_project},
    {"save_project_as", prepare_save_project_as},
    {"save_canvas_png", prepare_save_canvas_png},
    {"read_image_path", prepare_read_image_path},
    {"choose_image_path", prepare_choose_image_path},
    {"open_comment_link", prepare_open_comment_link},
    {"library_list", prepare_library_list},
    {"library_edit", prepare_library_edit},
    {"library_cache_account", prepare_library_cache_account},
    {"automation_next", prepare_automation_next},
    {"automation_finish", prepare_automation_finish},
    {"service_request", prepare_service_request},
    {"telemetry_put", prepare_telemetry_put},
    {"telemetry_list", prepare_telemetry_list},
    {"telemetry_remove", prepare_telemetry_remove},
}};

}  // namespace

CommandPrepare find_command(std::string_view name) {
    for (const auto& entry : kCommands)
        if (entry.name == name) return entry.prepare;
    return nullptr;
}

std::string command_not_found(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

CommandOutcome run_guarded(const CommandJob& job) {
    try {
        return job();
    } catch (const std::exception& error) {
        return fail(std::string("the command failed unexpectedly: ") + error.what());
    } catch (...) {
        return fail("the command failed unexpectedly");
    }
}

bool CommandDispatcher::dispatch_command(Invocation invocation, ReplyHandle reply) {
    if (invocation.name == "automation_ready") {
        if (!services_.automation) {
            reply.send(fail("state not managed for field `directory` on command `automation_ready`: "
                            "it must be registered before the command is used"));
            return true;
        }
        auto written = run_guarded([&]() -> CommandOutcome {
            auto ready = automation_ready(*services_.automation);
            if (!ready) return ready.failure();
            return CommandReply::of(*ready);
        });
        reply.send(std::move(written));
        return true;
    }

    const CommandPrepare prepare = find_command(invocation.name);
    if (!prepare) return false;

    runtime_.spawn([this, prepare, invocation = std::move(invocation), reply]() mutable {
        auto plan = [&]() -> Result<CommandPlan> {
            try {
                return prepare(invocation, services_);
            } catch (const std::exception& error) {
                return fail(std::string("the command failed unexpectedly: ") + error.what());
            } catch (...) {
                return fail("the command failed unexpectedly");
            }
        }();
        if (!plan) {
            reply.send(plan.failure());
            return;
        }
        switch (plan->where) {
        case CommandPlan::Where::Now:
            reply.send(std::move(*plan->now));
            break;
        case CommandPlan::Where::InTask:
            reply.send(run_guarded(plan->job));
            break;
        case CommandPlan::Where::BlockingPool:
            runtime_.spawn_blocking([job = std::move(plan->job), reply] { reply.send(run_guarded(job)); });
            break;
        }
    });
    return true;
}

}  // namespace vellicor
