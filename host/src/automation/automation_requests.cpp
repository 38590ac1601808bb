#include <algorithm>
#include <utility>
#include <vector>

#include "automation/automation.hpp"
#include "main/args.hpp"
#include "main/json_text.hpp"
#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "platform/files.hpp"

namespace vellicor {

namespace {

constexpr std::string_view kRequestSuffix = ".request.json";
constexpr size_t kRequestIdLength = 36;

std::string processing_path(const std::string& folder, std::string_view id) {
    return join_path(folder, std::string(id) + ".processing.json");
}

Failure state_missing(const char* command) {
    return fail(std::string("state not managed for field `directory` on command `") + command +
                "`: it must be registered before the command is used");
}

}  // namespace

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

Result<json> claim_next_request(const std::string& folder) {
    auto entries = platform::list_directory(folder);
    if (!entries) return fail(entries.error().text());

    std::vector<std::pair<std::string, std::string>> candidates;  // id, file name
    for (auto& entry : *entries) {
        // Folders, links, pipes and devices named like requests are ignored.
        if (entry.kind != platform::EntryKind::Regular) continue;
        if (auto id = request_file_id(entry.name)) candidates.emplace_back(std::move(*id), std::move(entry.name));
    }
    std::sort(candidates.begin(), candidates.end());

    for (const auto& [id, name] : candidates) {
        const std::string claimed = processing_path(folder, id);
        auto renamed = platform::rename_replacing(join_path(folder, name), claimed);
        if (!renamed) {
            if (renamed.error().not_found()) continue;  // another reader was faster
            return fail(renamed.error().text());
        }
        auto text = platform::read_regular_file(claimed);
        if (!text) return fail(text.error().text());
        // Invalid JSON, invalid UTF-8 included, is the page's to report.
        auto plan = parse_json_text(*text, BomPolicy::SkipAll);
        json request = json::object();
        request["id"] = id;
        request["plan"] = plan ? std::move(*plan) : json(nullptr);
        return request;
    }
    return json(nullptr);
}

Status finish_request(const std::string& folder, const std::string& request_id, const json& result) {
    const std::string claimed = processing_path(folder, request_id);
    auto status = platform::status_of(claimed, false);
    if (!status || status->kind != platform::EntryKind::Regular) return fail("自动化请求不存在。");
    auto written = replace_file_atomic(join_path(folder, request_id + ".response.json"), result.dump());
    if (!written) return written;
    if (auto removed = platform::remove_file(claimed); !removed) return fail(removed.error().text());
    return done();
}

Result<CommandPlan> prepare_automation_next(const Invocation&, const CommandServices& services) {
    if (!services.automation) return state_missing("automation_next");
    if (!services.automation->enabled()) return CommandPlan::answer(CommandReply::null());
    return CommandPlan::blocking([folder = *services.automation->folder()]() -> CommandOutcome {
        auto request = claim_next_request(folder);
        if (!request) return request.failure();
        return CommandReply::of(*request);
    });
}

Result<CommandPlan> prepare_automation_finish(const Invocation& invocation, const CommandServices& services) {
    auto args = CommandArgs::parse("automation_finish", invocation.body);
    if (!args) return args.failure();
    auto request_id = args->text("requestId");
    if (!request_id) return request_id.failure();
    auto result = args->value("result");
    if (!result) return result.failure();

    if (!services.automation) return state_missing("automation_finish");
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
