/*
 * Completes a save request that names no start folder, passes it to the wrapped provider and keeps
 * the chosen file's folder as a fallback for later saves. A candidate folder counts only if it is
 * a directory at that moment. The remembered folder is shared between calls under the mutex, which
 * is not held while a dialog is open.
 */
#include "dialog_folders.hpp"

#include "path_text.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"

namespace vellicor {

namespace {

bool is_folder(const std::string& path) {
    if (path.empty()) return false;
    auto status = platform::status_of(path, true);
    return status && status->kind == platform::EntryKind::Directory;
}

// The folder of an absolute path; empty for anything else.
std::string folder_of(const std::string& path) {
    if (path.empty() || path.front() != '/') return {};
    return parent_folder(path).value_or("");
}

}  // namespace

std::string DialogFolders::save_folder(const std::string& project_path) const {
    if (std::string folder = folder_of(project_path); is_folder(folder)) return folder;
    std::string last;
    {
        std::lock_guard lock(mutex_);
        last = last_folder_;
    }
    if (is_folder(last)) return last;
    if (auto home = platform::profile_folder(); home && is_folder(*home)) return *home;
    return {};
}

Result<std::optional<std::string>> DialogFolders::show(const FileDialogRequest& request) {
    FileDialogRequest shown = request;
    if (shown.kind == FileDialogRequest::Kind::Save && shown.start_folder.empty())
        shown.start_folder = save_folder(shown.project_path);
    auto chosen = dialogs_.show(shown);
    // A failed and a cancelled dialog both leave the remembered folder as it was.
    if (chosen && *chosen) {
        if (std::string folder = folder_of(**chosen); !folder.empty()) {
            std::lock_guard lock(mutex_);
            last_folder_ = std::move(folder);
        }
    }
    return chosen;
}

}  // namespace vellicor
