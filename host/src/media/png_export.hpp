// Writing an exported PNG where the user chooses, never leaving a
// half-written picture under the chosen name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/dialogs.hpp"
#include "main/result.hpp"

namespace vellicor {

// The save dialog: "导出 PNG" for "zh-CN", "Export PNG" otherwise; it starts
// in the folder of `project_path`, the open project's file, when there is one.
FileDialogRequest png_export_dialog(const std::string& filename, const std::optional<std::string>& language,
                                    const std::optional<std::string>& project_path);

// Shows the save dialog proposing `filename`; false when cancelled. A name
// without an extension gets ".png" and never replaces a file; any other
// extension than "png" (any case) is refused. The bytes go to a temporary
// sibling, are flushed, then renamed onto the name, replacing a file only
// when the chosen name, with its extension, already existed.
Result<bool> save_png_export(DialogProvider* dialogs, const std::string& filename,
                             const std::optional<std::string>& language,
                             const std::optional<std::string>& project_path, std::string_view png);

}  // namespace vellicor
