// The host's half of the automation folder exchange: a driving program puts
// request files into a folder named on the command line, the page claims them
// one at a time through automation_next and answers through automation_finish.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "main/command.hpp"
#include "main/result.hpp"

namespace vellicor {

using json = nlohmann::json;

// The automation folder of this process, or nothing (automation off).
// Decided once at start and never changed.
class AutomationDirectory {
public:
    AutomationDirectory() = default;
    explicit AutomationDirectory(std::string canonical_folder) : folder_(std::move(canonical_folder)) {}

    bool enabled() const { return folder_.has_value(); }
    const std::optional<std::string>& folder() const { return folder_; }

    // Deletes "ready.json" from the folder; every error is ignored.
    void remove_ready_file() const;

private:
    std::optional<std::string> folder_;
};

// Reads "--automation <folder>" from the raw process arguments (before any
// toolkit strips them). The first argument that is exactly "--automation"
// takes the next one as the folder, whatever it looks like; the folder is
// canonicalised against the working folder and kept only when it is a
// directory owned by this user that neither group nor others may write to.
// Every problem means off, silently.
AutomationDirectory automation_directory_from_args(int argc, char** argv);

// Writes {"pid":N,"version":1} to "ready.json" and answers true; answers false
// when automation is off. Runs on the calling thread.
Result<bool> automation_ready(const AutomationDirectory& directory);

// Command entries.
Result<CommandPlan> prepare_automation_next(const Invocation& invocation, const CommandServices& services);
Result<CommandPlan> prepare_automation_finish(const Invocation& invocation, const CommandServices& services);

// Claims the first waiting request (ascending id) by renaming it to
// "<id>.processing.json" and answers {"id":..,"plan":..}, or null when none
// waits. A request that is not one JSON value (or not UTF-8) has plan null.
Result<json> claim_next_request(const std::string& folder);

// Writes "<id>.response.json" (compact, keys ascending) and removes the
// request's "<id>.processing.json".
Status finish_request(const std::string& folder, const std::string& request_id, const json& result);

// A request id: 36 bytes, "-" at 8, 13, 18 and 23, hexadecimal digits of
// either case elsewhere.
bool is_request_id(std::string_view text);

// The id of a request file name ("<id>.request.json", exactly 49 bytes).
std::optional<std::string> request_file_id(std::string_view name);

}  // namespace vellicor
