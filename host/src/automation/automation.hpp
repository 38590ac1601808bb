// The host's half of the automation folder exchange: a driving program puts
// request files into a folder named on the command line, the page claims them
// one at a time through automation_next and answers through automation_finish.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "main/command.hpp"
#include "main/result.hpp"
#include "platform/files.hpp"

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
// Every problem means off, silently, except a folder that fails only the
// last check: that one is named on standard error with the reason.
AutomationDirectory automation_directory_from_args(int argc, char** argv);

// Writes {"pid":N,"version":1} to "ready.json" and answers true; answers false
// when automation is off. Runs on the calling thread.
Result<bool> automation_ready(const AutomationDirectory& directory);

// The command automation_ready, answered on the calling thread: its body must
// be an object of arguments like every command's (it takes none), then the
// marker is written.
CommandOutcome answer_automation_ready(const Invocation& invocation, const CommandServices& services);

// The failure of an automation command when start-up registered no folder state.
Failure automation_state_missing(const char* command);

// Tells standard error, once in the life of the process, that the automation
// folder is not owned by this user or is writable by others:
// "automation folder <path> must be owned by the current user and not
// writable by others; <consequence>".
void report_folder_not_private(const std::string& folder, std::string_view consequence);

// Command entries.
Result<CommandPlan> prepare_automation_next(const Invocation& invocation, const CommandServices& services);
Result<CommandPlan> prepare_automation_finish(const Invocation& invocation, const CommandServices& services);

// The largest request file that is read; a larger one has plan null.
inline constexpr size_t kMaxRequestBytes = size_t{64} << 20;

// Whether a folder may serve as the automation folder: a directory owned by
// this user that neither group nor others may write to. Anyone who can put a
// file into it can drive the editor.
bool is_private_folder(const platform::FileStatus& status);

// Opens the automation folder for one poll, one reply or the marker and
// checks it again: the check at start says nothing about a folder made
// writable to others later, or about a path that the owner of a folder above
// it has since pointed at a folder of their own. A poll then lists, claims
// and reads by name inside the very folder that passed the check. The reply
// and the marker are written by path right after the check, through the
// shared atomic writer; what they hold is the editor's own output, not input
// that the editor acts on.
Result<platform::File> open_automation_folder(const std::string& folder);

struct WaitingRequest {
    std::string id;
    std::string name;  // "<id>.request.json"
};

// The request files of an open automation folder, ascending by id. Folders,
// links, pipes and devices named like requests are not requests.
Result<std::vector<WaitingRequest>> list_waiting_requests(const platform::File& folder);

struct Claim {
    enum class Outcome {
        Claimed,     // `request` holds the text {"id":..,"plan":..}
        Gone,        // someone else claimed or removed it first
        Blocked,     // it could not be renamed; it stays waiting
        Unreadable,  // renamed, but could not be read; it stays claimed
    };
    Outcome outcome = Outcome::Gone;
    std::string request;
    std::string error;  // the system's text for Blocked and Unreadable
};

// Claims one listed request by renaming it to "<id>.processing.json", then
// reads it through a descriptor that never follows a link and refuses
// anything but a regular file with no other name (hard link), whatever was
// swapped in since the listing. A refused request is left claimed, unread. A
// request that is not one JSON value (or not UTF-8), or is larger than
// kMaxRequestBytes, has plan null; the large one is never read. The plan is
// written as the reader would re-serialise it (compact, keys ascending).
Claim claim_request(const platform::File& folder, const WaitingRequest& waiting);

// Claims the first waiting request (ascending id) that can be claimed and
// answers the text {"id":..,"plan":..}, or null when none waits. A request that cannot
// be renamed is passed over and tried again by a later call; when no request
// could be claimed, the first such failure is the answer.
Result<std::string> claim_next_request(const std::string& folder);

// Writes the reply's JSON text (compact, keys ascending) to
// "<id>.response.json" and removes the request's "<id>.processing.json".
Status finish_request(const std::string& folder, const std::string& request_id, const std::string& result);

// A request id: 36 bytes, "-" at 8, 13, 18 and 23, hexadecimal digits of
// either case elsewhere.
bool is_request_id(std::string_view text);

// The id of a request file name ("<id>.request.json", exactly 49 bytes).
std::optional<std::string> request_file_id(std::string_view name);

}  // namespace vellicor
