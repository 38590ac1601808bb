// What a host command is made of: its argument decoding (run in the command's
// task) and its work (run as one job on the blocking pool, or in the task).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace vellicor {

using json = nlohmann::json;

class DialogProvider;
class AutomationDirectory;
class LinkLauncher;

// A successful reply: compact JSON text, raw bytes, a project file or a
// service's reply.
struct CommandReply {
    std::string body;
    bool binary = false;
    // A project file's reply: `head` (its other fields as one line of compact
    // JSON and a line feed) goes out before `body`, the file's bytes as read,
    // so that a text of many megabytes is neither escaped nor copied.
    bool project_file = false;
    std::string head = {};
    // A service's reply, in the same form: `head` holds its other fields and
    // `body` its text (valid UTF-8), which the page gets under "body".
    bool service_reply = false;

    static CommandReply of(const json& value) { return {value.dump(), false}; }
    static CommandReply null() { return {"null", false}; }
    static CommandReply json_text(std::string text) { return {std::move(text), false}; }
    static CommandReply bytes(std::string data) { return {std::move(data), true}; }
    static CommandReply project(std::string head, std::string text) {
        CommandReply reply{std::move(text), false};
        reply.project_file = true;
        reply.head = std::move(head);
        return reply;
    }
    static CommandReply service(std::string head, std::string text) {
        CommandReply reply{std::move(text), false};
        reply.service_reply = true;
        reply.head = std::move(head);
        return reply;
    }
};

using CommandOutcome = Result<CommandReply>;

// The null reply for work that succeeded, or the work's failure.
inline CommandOutcome null_or_failure(const Status& status) {
    if (!status) return status.failure();
    return CommandReply::null();
}
using CommandJob = std::function<CommandOutcome()>;

// What a command's task does once its arguments are decoded.
struct CommandPlan {
    enum class Where { Now, BlockingPool, InTask, OwnThread };
    Where where = Where::Now;
    CommandJob job;                       // for BlockingPool, InTask and OwnThread
    std::optional<CommandOutcome> now;    // for Now

    static CommandPlan answer(CommandOutcome outcome) {
        CommandPlan plan;
        plan.where = Where::Now;
        plan.now.emplace(std::move(outcome));
        return plan;
    }
    static CommandPlan blocking(CommandJob job) {
        CommandPlan plan;
        plan.where = Where::BlockingPool;
        plan.job = std::move(job);
        return plan;
    }
    static CommandPlan in_task(CommandJob job) {
        CommandPlan plan;
        plan.where = Where::InTask;
        plan.job = std::move(job);
        return plan;
    }
    // Work that waits on the network: a thread of its own, never a worker.
    static CommandPlan own_thread(CommandJob job) {
        CommandPlan plan;
        plan.where = Where::OwnThread;
        plan.job = std::move(job);
        return plan;
    }
};

// What every command may use besides its arguments.
struct CommandServices {
    const AutomationDirectory* automation = nullptr;
    DialogProvider* dialogs = nullptr;  // null when no window can own a dialog
    LinkLauncher* links = nullptr;      // opens allowed links; null when nothing may be opened
};

// One page call as it reaches a command's task.
struct Invocation {
    std::string name;
    // The request body: JSON text, or raw bytes. A command may take it over
    // for its job, so that a large raw body is moved there instead of copied.
    mutable std::string body;
    bool raw_body = false;  // true when the page sent a byte buffer
};

}  // namespace vellicor

namespace vellicor {

// A command's entry in the dispatch table: decodes the invocation (in the
// command's task, before any other work) and says how its work runs.
using CommandPrepare = Result<CommandPlan> (*)(const Invocation&, const CommandServices&);

}  // namespace vellicor
