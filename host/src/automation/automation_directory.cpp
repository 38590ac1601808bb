/*
 * Settles once, from the process arguments, whether automation is on, and manages the marker file
 * in the chosen folder. Parsing yields an AutomationDirectory that is empty, meaning off, or holds
 * a canonical path, and the functions that write and remove the marker work from that path. Being
 * private at start is not enough: writing the marker goes through open_automation_folder, which
 * checks the folder again.
 */
#include "automation/automation.hpp"

#include <atomic>
#include <cstdio>

#include "main/args.hpp"
#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "platform/files.hpp"

namespace vellicor {

namespace {

constexpr std::string_view kOption = "--automation";
constexpr const char* kReadyFile = "ready.json";

}  // namespace

// The folder is a command channel: only its owner may be able to drop
// requests into it.
bool is_private_folder(const platform::FileStatus& status) {
    // The mask 0022 picks the write bits of group and others: 0755 passes, while 0775 leaves 0020
    // and fails. Read access for others does not matter here.
    return status.kind == platform::EntryKind::Directory && status.owned_by_current_user &&
           (status.permissions & 0022) == 0;
}

void report_folder_not_private(const std::string& folder, std::string_view consequence) {
    static std::atomic<bool> reported{false};
    // exchange hands back the old value, so even with several threads calling at once only the
    // first one prints.
    if (reported.exchange(true)) return;
    std::fprintf(stderr, "automation folder %s must be owned by the current user and not writable by others; %.*s\n",
                 folder.c_str(), static_cast<int>(consequence.size()), consequence.data());
    std::fflush(stderr);
}

void AutomationDirectory::remove_ready_file() const {
    if (folder_) (void)platform::remove_file(join_path(*folder_, kReadyFile));
}

AutomationDirectory automation_directory_from_args(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || kOption != argv[i]) continue;
        if (i + 1 >= argc || !argv[i + 1]) return {};
        auto canonical = platform::canonical_path(argv[i + 1]);
        if (!canonical) return {};
        auto status = platform::status_of(*canonical, true);
        // This must come before the privacy check, which a plain file fails too and would then be
        // reported.
        if (!status || status->kind != platform::EntryKind::Directory) return {};
        if (!is_private_folder(*status)) {
            report_folder_not_private(*canonical, "automation is off");
            return {};
        }
        return AutomationDirectory(std::move(canonical).value());
    }
    return {};
}

CommandOutcome answer_automation_ready(const Invocation& invocation, const CommandServices& services) {
    auto args = CommandArgs::parse("automation_ready", invocation.body);
    if (!args) return args.failure();
    if (!services.automation) return automation_state_missing("automation_ready");
    auto ready = automation_ready(*services.automation);
    if (!ready) return ready.failure();
    return CommandReply::of(*ready);
}

Result<bool> automation_ready(const AutomationDirectory& directory) {
    if (!directory.enabled()) return false;
    // Only the outcome of the check is used; the marker itself is written by path.
    if (auto checked = open_automation_folder(*directory.folder()); !checked) return checked.failure();
    const json record = {{"pid", platform::process_id()}, {"version", 1}};
    auto written = replace_file_atomic(join_path(*directory.folder(), kReadyFile), record.dump());
    if (!written) return written.failure();
    return true;
}

}  // namespace vellicor
