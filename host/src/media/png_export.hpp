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

// Where a PNG goes: the chosen path, and whether the user chose an existing
// file (which alone may be replaced).
struct PngPlace {
    std::string path;
    bool replaces = false;
};

// Shows the save dialog proposing `filename`; nullopt when cancelled. A name
// without an extension gets ".png" and never replaces a file; any other
// extension than "png" (any case) is refused.
Result<std::optional<PngPlace>> choose_png_place(DialogProvider* dialogs, const std::string& filename,
                                                 const std::optional<std::string>& language,
                                                 const std::optional<std::string>& project_path);

// The bytes go to a temporary sibling, are flushed, then renamed onto the
// place's path, replacing a file only when the place says so.
Status write_png(const PngPlace& place, std::string_view png);

// The dialog, then the write; false when cancelled.
Result<bool> save_png_export(DialogProvider* dialogs, const std::string& filename,
                             const std::optional<std::string>& language,
                             const std::optional<std::string>& project_path, std::string_view png);

// The export in two steps, so that the dialog shows while the picture is
// still being made: the dialog alone, whose place is kept under the returned
// choice (nullopt when cancelled); then the PNG, written to the place kept
// under that choice, which is used once ("Invalid PNG export data." for any
// other choice).
Result<std::optional<std::string>> choose_png_export(DialogProvider* dialogs, const std::string& filename,
                                                     const std::optional<std::string>& language,
                                                     const std::optional<std::string>& project_path);
Status save_png_to_choice(const std::string& choice, std::string_view png);

}  // namespace vellicor
