#include <algorithm>
#include <utility>
#include <vector>

#include "automation/automation.hpp"
#include "main/args.hpp"
#include "main/json_canonical.hpp"
#include "main/json_text.hpp"
#include "main/json_writer.hpp"
#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "platform/files.hpp"

namespace vellicor {

namespace {

constexpr std::string_view kRequestSuffix = ".request.json";
constexpr size_t kRequestIdLength = 36;

std::string processing_name(std::string_view id) { return std::string(id) + ".processing.json"; }

// The claimed request as the reply's text {"id":..,"plan":..}: the plan is
// written as it is read, piece by piece, in its canonical form (compact, keys
// ascending), so that a request of many megabytes is held once, as that
// text, and never as a tree of values. Only a regular file is read, so a
// pipe cannot stall the poll and a link swapped in since the listing leads
// nowhere. Nor is a file with another name besides the claimed one: a hard
// link makes any file that its owner can reach, wherever it lies, look like
// a request of this folder. Both are judged on the open file itself, so
// nothing can be swapped in between.
Result<std::string, platform::OsError> read_claimed(const platform::File& folder, const std::string& name,
                                                    const std::string& id) {
    auto file = platform::open_entry_for_reading(folder, name);
    if (!file) return file.error();
    auto status = platform::status_of(*file);
    if (!status) return status.error();
    if (status->kind != platform::EntryKind::Regular) return platform::OsError::described("not a regular file");
    if (status->links > 1) return platform::OsError::described("the file has other hard links");

    std::string lead = R"({"id":)" + json_string(id) + R"(,"plan":)";
    // Invalid JSON, invalid UTF-8 included, is the page's to report; so is a
    // request too large to read, which is not read at all.
    const auto null_plan = [&lead] { return lead + "null}"; };
    if (status->size > kMaxRequestBytes) return null_plan();

    size_t total = 0;
    bool too_large = false;
    std::optional<platform::OsError> failed;
    const ReadPiece read = [&](char* buffer, size_t size) -> size_t {
        if (failed || too_large) return 0;
        auto got = platform::read_some(*file, buffer, size);
        if (!got) {
            failed = got.error();
            return 0;
        }
        total += *got;
        // One byte past the limit tells that the file grew too far meanwhile.
        if (total > kMaxRequestBytes) too_large = true;
        return too_large ? 0 : *got;
    };
    auto plan = canonical_json(read, static_cast<size_t>(status->size) + 1, BomPolicy::SkipAll, lead);
    if (failed) return std::move(*failed);
    if (!plan || too_large) return null_plan();
    plan->text.push_back('}');
    return std::move(plan->text);
}

}  // namespace

Failure automation_state_missing(const char* command) {
    return fail(std::string("state not managed for field `directory` on command `") + command +
                "`: it must be registered before the command is used");
}

bool is_request_id(std::string_view text) {
    if (text.size() != kRequestIdLength) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> request_file_id(std::string_view name) {
    if (name.size() != kRequestIdLength + kRequestSuffix.size()) return std::nullopt;
    if (name.substr(kRequestIdLength) != kRequestSuffix) return std::nullopt;
    const std::string_view id = name.substr(0, kRequestIdLength);
    // An id is ASCII, so a name that passes is valid UTF-8 as well.
    if (!is_request_id(id)) return std::nullopt;
    return std::string(id);
}

Result<platform::File> open_automation_folder(const std::string& folder) {
    auto opened = platform::open_folder(folder);
    if (!opened) return fail(opened.error().text());
    auto status = platform::status_of(*opened);
    if (!status) return fail(status.error().text());
    if (!is_private_folder(*status)) {
        report_folder_not_private(folder, "automation is off while it is not");
        return fail("自动化文件夹必须属于当前用户，且其他用户不可写入。");
    }
    return std::move(opened).value();
}

Result<std::vector<WaitingRequest>> list_waiting_requests(const platform::File& folder) {
    auto entries = platform::list_directory(folder);
    if (!entries) return fail(entries.error().text());
    std::vector<WaitingRequest> waiting;
    for (auto& entry : *entries) {
        if (entry.kind != platform::EntryKind::Regular) continue;
        if (auto id = request_file_id(entry.name)) waiting.push_back({std::move(*id), std::move(entry.name)});
    }
    std::sort(waiting.begin(), waiting.end(),
              [](const WaitingRequest& a, const WaitingRequest& b) { return a.id < b.id; });
    return waiting;
}

Claim claim_request(const platform::File& folder, const WaitingRequest& waiting) {
    Claim claim;
    const std::string claimed = processing_name(waiting.id);
    if (auto renamed = platform::rename_replacing(folder, waiting.name, claimed); !renamed) {
        claim.outcome = renamed.error().not_found() ? Claim::Outcome::Gone : Claim::Outcome::Blocked;
        claim.error = renamed.error().text();
        return claim;
    }

    auto request = read_claimed(folder, claimed, waiting.id);
    if (!request) {
        claim.outcome = Claim::Outcome::Unreadable;
        claim.error = request.error().text();
        return claim;
    }
    claim.outcome = Claim::Outcome::Claimed;
    claim.request = std::move(*request);
    return claim;
}

Result<std::string> claim_next_request(const std::string& folder) {
    auto opened = open_automation_folder(folder);
    if (!opened) return opened.failure();
    auto waiting = list_waiting_requests(*opened);
    if (!waiting) return waiting.failure();

    std::optional<std::string> blocked;
    for (const auto& request : *waiting) {
        Claim claim = claim_request(*opened, request);
        switch (claim.outcome) {
        case Claim::Outcome::Claimed: return std::move(claim.request);
        case Claim::Outcome::Gone: continue;  // another reader was faster
        case Claim::Outcome::Blocked:
            // Something in the way of this one must not hold up the requests after it.
            if (!blocked) blocked = std::move(claim.error);
            continue;
        case Claim::Outcome::Unreadable: return fail(std::move(claim.error));
        }
    }
    if (blocked) return fail(std::move(*blocked));
    return std::string("null");
}

Status finish_request(const std::string& folder, const std::string& request_id, const std::string& result) {
    auto opened = open_automation_folder(folder);
    if (!opened) return opened.failure();
    const std::string claimed = processing_name(request_id);
    auto status = platform::entry_status(*opened, claimed);
    if (!status || status->kind != platform::EntryKind::Regular) return fail("自动化请求不存在。");
    auto written = replace_file_atomic(join_path(folder, request_id + ".response.json"), result);
    if (!written) return written;
    if (auto removed = platform::remove_file(*opened, claimed); !removed) return fail(removed.error().text());
    return done();
}

Result<CommandPlan> prepare_automation_next(const Invocation& invocation, const CommandServices& services) {
    auto args = CommandArgs::parse("automation_next", invocation.body);
    if (!args) return args.failure();
    if (!services.automation) return automation_state_missing("automation_next");
    if (!services.automation->enabled()) return CommandPlan::answer(CommandReply::null());
    return CommandPlan::blocking([folder = *services.automation->folder()]() -> CommandOutcome {
        auto request = claim_next_request(folder);
        if (!request) return request.failure();
        return CommandReply::json_text(std::move(*request));
    });
}

Result<CommandPlan> prepare_automation_finish(const Invocation& invocation, const CommandServices& services) {
    // The reply is written as it came, re-serialised, and never becomes a
    // tree of values; the body's memory goes as soon as that text is made.
    auto args = CommandArgs::parse_keeping_text("automation_finish", invocation.body, "result");
    std::string().swap(invocation.body);
    if (!args) return args.failure();
    auto request_id = args->text("requestId");
    if (!request_id) return request_id.failure();
    auto result = args->take_json_text("result");
    if (!result) return result.failure();

    if (!services.automation) return automation_state_missing("automation_finish");
    if (!services.automation->enabled()) return fail("自动化会话未启动。");
    if (!is_request_id(*request_id)) return fail("自动化请求标识无效。");
    return CommandPlan::blocking([folder = *services.automation->folder(), id = std::move(*request_id),
                                  value = std::move(*result)]() -> CommandOutcome {
        auto finished = finish_request(folder, id, value);
        if (!finished) return finished.failure();
        return CommandReply::null();
    });
}

}  // namespace vellicor
