// Native open and save dialogs, as the commands see them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "result.hpp"

namespace vellicor {

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::string filter_name;
    std::vector<std::string> extensions;  // without the dot, e.g. "vellicor"
    std::string proposed_name;            // save dialogs only; empty = none
    // Save dialogs: the open project's file, whose folder the dialog starts in.
    // Empty when no project file is open.
    std::string project_path;
    // The folder the dialog shows first; empty = the system's choice.
    std::string start_folder;
};

// Shows dialogs modal to the main window. show() blocks the calling job thread
// until the user closes the dialog: nullopt means cancelled, otherwise the
// chosen local path. It is never called on the main thread.
class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    virtual Result<std::optional<std::string>> show(const FileDialogRequest& request) = 0;
};

// The language rule of the dialog commands: exactly "zh-CN" selects Chinese.
inline bool is_chinese(const std::optional<std::string>& language) {
    return language && *language == "zh-CN";
}

}  // namespace vellicor
