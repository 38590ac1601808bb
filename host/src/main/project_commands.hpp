// The four project commands: open_project, open_recent_project, save_project
// and save_project_as. Each decodes its arguments in its task and does all of
// its work, dialog included, as one job on the blocking pool.
#pragma once

#include <optional>
#include <string>

#include "command.hpp"
#include "dialogs.hpp"
#include "result.hpp"

namespace vellicor {

// An opened project: the file's text as read (byte-order marks included) and
// the file's canonical path.
struct ProjectFileReply {
    std::string contents;
    std::string path;
};

// The reply of an opened project: {"path":...} and a line feed, then the
// file's bytes as they were read.
CommandReply project_file_reply(ProjectFileReply reply);

// Command entries (the dispatch table's CommandPrepare).
Result<CommandPlan> prepare_open_project(const Invocation& invocation, const CommandServices& services);
Result<CommandPlan> prepare_open_recent_project(const Invocation& invocation, const CommandServices& services);
Result<CommandPlan> prepare_save_project(const Invocation& invocation, const CommandServices& services);
Result<CommandPlan> prepare_save_project_as(const Invocation& invocation, const CommandServices& services);

// The jobs. A cancelled dialog gives nullopt.
Result<std::optional<ProjectFileReply>> pick_and_load_project(DialogProvider* dialogs,
                                                              const std::optional<std::string>& language);
Result<ProjectFileReply> open_project_at(const std::string& path);
Status save_project_to_path(const std::string& path, const std::string& contents);
// `project_path`: the open project's file, whose folder the dialog starts in.
Result<std::optional<std::string>> save_project_copy(DialogProvider* dialogs, const std::string& contents,
                                                     const std::string& filename,
                                                     const std::optional<std::string>& language,
                                                     const std::optional<std::string>& project_path);

// Save as in two steps, so that the dialog shows before the text is sent:
// the dialog alone, whose chosen path is kept under the returned choice
// (nullopt when cancelled); then the text, checked and written to the path
// kept under that choice, which is used once. Returns the canonical path.
Result<std::optional<std::string>> choose_project_copy_place(DialogProvider* dialogs, const std::string& filename,
                                                             const std::optional<std::string>& language,
                                                             const std::optional<std::string>& project_path);
Result<std::string> save_project_to_chosen_place(const std::string& choice, const std::string& contents);

// Canonicalises the path and reads the project there.
Result<ProjectFileReply> open_project_file(const std::string& path);

// "无法定位项目文件：" + the system's error text.
std::string locate_project_error(const std::string& system_error);

// The dialogs the commands show, by the language rule.
FileDialogRequest open_project_dialog(const std::optional<std::string>& language);
FileDialogRequest save_project_dialog(const std::string& filename, const std::optional<std::string>& language,
                                      const std::optional<std::string>& project_path);

// Texts of this module that the page shows as they are.
inline constexpr const char* kPathNotUtf8 = "项目路径不是有效的 UTF-8 文本。";
inline constexpr const char* kNoDialogWindow = "无法显示文件对话框：没有可用的窗口。";
inline constexpr const char* kCopyPlaceUnknown = "另存为的位置已失效，请重新另存为。";

}  // namespace vellicor
