// The raw body of a PNG export: one JSON header line, "\n", the PNG file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/result.hpp"

namespace vellicor {

// The body comes in one of three forms, told apart by the header: the PNG
// with the dialog's settings (`filename`, `language`, `projectPath`): the
// dialog, then the write; the dialog's settings with `choose` true and
// nothing after the line feed: the dialog alone; or the PNG with the
// `choice` that the dialog alone answered: the write.
struct PngExportBody {
    std::string filename;
    std::optional<std::string> language;
    std::optional<std::string> project_path;  // the open project's file, when the page names it
    bool choose = false;
    std::optional<std::string> choice;
    std::string_view png;  // points into the body
};

inline constexpr size_t kMaxPngExportBytes = 75'497'472;

// Fails with "Invalid PNG export data." for anything but a header object
// before a "\n" within the first 1024 bytes, with a text `choice`, or else
// a text `filename`; followed by nothing when `choose` is true and no
// `choice` is given, otherwise by 8 to 75,497,472 bytes that begin with the
// PNG signature.
Result<PngExportBody> parse_png_export_body(std::string_view body);

}  // namespace vellicor
