// The raw body of a PNG export: one JSON header line, "\n", the PNG file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/result.hpp"

namespace vellicor {

struct PngExportBody {
    std::string filename;
    std::optional<std::string> language;
    std::optional<std::string> project_path;  // the open project's file, when the page names it
    std::string_view png;  // points into the body
};

inline constexpr size_t kMaxPngExportBytes = 75'497'472;

// Fails with "Invalid PNG export data." for anything but a header object with a
// text `filename` before a "\n" within the first 1024 bytes, followed by 8 to
// 75,497,472 bytes that begin with the PNG signature.
Result<PngExportBody> parse_png_export_body(std::string_view body);

}  // namespace vellicor
