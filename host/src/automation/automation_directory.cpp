#include "automation/automation.hpp"

#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "platform/files.hpp"

namespace vellicor {

namespace {

constexpr std::string_view kOption = "--automation";
constexpr const char* kReadyFile = "ready.json";

bool is_private_directory(const std::string& folder) {
    auto status = platform::status_of(folder, true);
    return status && is_private_folder(*status);
}

}  // namespace

// The folder is a command channel: only its owner may be able to drop
// requests into it.
bool is_private_folder(const platform::FileStatus& status) {
    return status.kind == platform::EntryKind::Directory && status.owned_by_current_user &&
           (status.permissions & 0022) == 0;
}

void AutomationDirectory::remove_ready_file() const {
    if (folder_) (void)platform::remove_file(join_path(*folder_, kReadyFile));
}

AutomationDirectory automation_directory_from_args(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || kOption != argv[i]) continue;
        if (i + 1 >= argc || !argv[i + 1]) return {};
        auto canonical = platform::canonical_path(argv[i + 1]);
        if (!canonical || !is_private_directory(*canonical)) return {};
        return AutomationDirectory(std::move(canonical).value());
    }
    return {};
}

Result<bool> automation_ready(const AutomationDirectory& directory) {
    if (!directory.enabled()) return false;
    if (auto checked = open_automation_folder(*directory.folder()); !checked) return checked.failure();
    const json record = {{"pid", platform::process_id()}, {"version", 1}};
    auto written = replace_file_atomic(join_path(*directory.folder(), kReadyFile), record.dump());
    if (!written) return written.failure();
    return true;
}

}  // namespace vellicor
