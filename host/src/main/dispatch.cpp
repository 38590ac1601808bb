/*
 * Takes a page command from its name to its reply. The caller's thread looks the name up in a
 * fixed table and spawns a task; there the entry's prepare function turns the invocation into a
 * plan, and the plan says whether the answer is already known or a job must run in the task, on
 * the blocking pool or on its own thread. Exceptions thrown by prepare functions or jobs become
 * failure replies instead of escaping into the runtime.
 */
#include "dispatch.hpp"

#include <array>
#include <exception>
#include <string>
#include <utility>

#include "automation/automation.hpp"
#include "library/library_commands.hpp"
#include "main/project_commands.hpp"
#include "media/media_commands.hpp"
#include "network/service_command.hpp"
#include "telemetry/telemetry_commands.hpp"

namespace vellicor {

namespace {

// The most that a command's body may hold. Arguments that are names, paths,
// ids and small records stay far below the smaller bound; a project or node
// text, which carries its embedded pictures, gets a generous one; the PNG
// export takes its header line and the largest picture (72 MiB).
constexpr size_t kArgumentsBody = 8u << 20;
constexpr size_t kDocumentBody = 1u << 30;
// The extra 1024 bytes hold the header line, so the limit is 72 * 1048576 + 1024 = 75498496 bytes.
constexpr size_t kPngExportBody = (72u << 20) + 1024;

struct CommandEntry {
    std::string_view name;
    CommandPrepare prepare;  // null for automation_ready
    size_t body_limit;
};

constexpr std::string_view kAutomationReady = "automation_ready";

// Every command of the page, 18 in all: 17 start a task through their entry;
// automation_ready has none, the dispatch answers it inline.
constexpr std::array<CommandEntry, 18> kCommands{{
    {"open_project", prepare_open_project, kArgumentsBody},
    {"open_recent_project", prepare_open_recent_project, kArgumentsBody},
    {"save_project", prepare_save_project, kDocumentBody},
    {"save_project_as", prepare_save_project_as, kDocumentBody},
    {"save_canvas_png", prepare_save_canvas_png, kPngExportBody},
    {"read_image_path", prepare_read_image_path, kArgumentsBody},
    {"choose_image_path", prepare_choose_image_path, kArgumentsBody},
    {"open_comment_link", prepare_open_comment_link, kArgumentsBody},
    {"library_list", prepare_library_list, kArgumentsBody},
    {"library_edit", prepare_library_edit, kDocumentBody},
    {"library_cache_account", prepare_library_cache_account, kDocumentBody},
    {kAutomationReady, nullptr, kArgumentsBody},
    {"automation_next", prepare_automation_next, kArgumentsBody},
    {"automation_finish", prepare_automation_finish, kDocumentBody},
    {"service_request", prepare_service_request, kDocumentBody},
    {"telemetry_put", prepare_telemetry_put, kArgumentsBody},
    {"telemetry_list", prepare_telemetry_list, kArgumentsBody},
    {"telemetry_remove", prepare_telemetry_remove, kArgumentsBody},
}};

const CommandEntry* find_entry(std::string_view name) {
    for (const auto& entry : kCommands)
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace

CommandPrepare find_command(std::string_view name) {
    const CommandEntry* entry = find_entry(name);
    return entry ? entry->prepare : nullptr;
}

// Unlike find_command, this also answers for automation_ready, whose entry has a limit but no
// prepare function.
std::optional<size_t> command_body_limit(std::string_view name) {
    const CommandEntry* entry = find_entry(name);
    if (!entry) return std::nullopt;
    return entry->body_limit;
}

std::string body_too_large(std::string_view name, size_t limit) {
    return "命令内容过大：" + std::string(name) + " > " + std::to_string(limit) + " B";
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
    // Must come before the lookup: the null prepare of this entry would otherwise make the name
    // look unknown.
    if (invocation.name == kAutomationReady) {
        reply.send(run_guarded([&] { return answer_automation_ready(invocation, services_); }));
        return true;
    }

    const CommandPrepare prepare = find_command(invocation.name);
    if (!prepare) return false;

    // The task outlives this call, so it owns the invocation and a copy of the reply handle. It
    // keeps only a pointer to the dispatcher, which must therefore live until its tasks are done.
    runtime_.spawn([this, prepare, invocation = std::move(invocation), reply]() mutable {
        // Same guard as run_guarded, written out because a prepare function yields a plan rather
        // than a CommandOutcome.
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
            // A Now plan has to arrive with `now` filled, as CommandPlan::answer does.
            reply.send(std::move(*plan->now));
            break;
        case CommandPlan::Where::InTask:
            reply.send(run_guarded(plan->job));
            break;
        case CommandPlan::Where::BlockingPool:
            // The plan dies with this task, so the job is moved into the closure that runs later;
            // that closure needs nothing else from the task but the reply handle.
            runtime_.spawn_blocking([job = std::move(plan->job), reply] { reply.send(run_guarded(job)); });
            break;
        case CommandPlan::Where::OwnThread:
            runtime_.spawn_thread([job = std::move(plan->job), reply] { reply.send(run_guarded(job)); });
            break;
        }
    });
    return true;
}

}  // namespace vellicor
