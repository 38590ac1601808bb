// Local pictures for image nodes: reading one by its link, and the dialog
// that picks one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "main/dialogs.hpp"
#include "main/result.hpp"

namespace vellicor {

// The nine picture extensions the host reads and offers, in dialog order.
inline constexpr std::string_view kImageExtensions[] = {"png", "jpg", "jpeg", "gif", "webp",
                                                        "bmp", "avif", "svg", "ico"};

// A part of a picture's file: at most `length` bytes from `offset`.
struct ImageFilePart {
    uint64_t offset = 0;
    uint64_t length = UINT64_MAX;
};

// The file named by a path or file URL, as it is on disk: all of it, or the
// part asked for (shorter past the file's end, empty beyond it). The
// extension is checked before the file is touched; the path is not
// canonicalised; anything but a regular file (once links are followed) is
// refused without being opened for reading, so a FIFO never blocks.
Result<std::string> read_image_file(std::string_view target, const std::optional<std::string>& project_path,
                                    const std::optional<ImageFilePart>& part = std::nullopt);

// The image chooser: "选择图片路径" / "图片" for "zh-CN", English otherwise.
FileDialogRequest image_dialog(const std::optional<std::string>& language);

// Shows the chooser; nullopt when cancelled. The chosen path comes back
// unchecked, any bytes that are not UTF-8 replaced by U+FFFD.
Result<std::optional<std::string>> pick_image_file(DialogProvider* dialogs, const std::optional<std::string>& language);

}  // namespace vellicor
