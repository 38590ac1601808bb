// Where the save dialogs start: in the open project's folder, else in the
// folder of the file last chosen in any dialog, else in the home folder, never
// in the process's working folder.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "dialogs.hpp"

namespace vellicor {

// Wraps the native dialogs: fills in the starting folder of every save dialog
// and remembers the folder of every file chosen, for as long as the process runs.
class DialogFolders final : public DialogProvider {
public:
    explicit DialogFolders(DialogProvider& dialogs) : dialogs_(dialogs) {}

    Result<std::optional<std::string>> show(const FileDialogRequest& request) override;

private:
    // The folder a save dialog starts in for that project file (empty: none);
    // empty when not even a home folder is known.
    std::string save_folder(const std::string& project_path) const;

    DialogProvider& dialogs_;
    mutable std::mutex mutex_;
    std::string last_folder_;
};

}  // namespace vellicor
