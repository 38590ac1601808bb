// Paths as text: the pieces of a path, UTF-8 checks and the quoted form that
// error texts name a path by.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). SIMD-fast: meant for whole files as well as paths.
bool is_utf8(std::string_view bytes);

// The path in double quotes with backslashes and quotes escaped, \t \r \n \0
// for those characters, \u{..} for other control characters and \xNN for
// bytes that are not UTF-8.
std::string debug_path(std::string_view path);

// The folder that holds the path's last component: "" for a bare name (the
// working folder), nothing for "" or "/" (no last component). Trailing "/" are
// ignored.
std::optional<std::string> parent_folder(std::string_view path);

// The last component, trailing "/" ignored; empty when there is none.
std::string_view file_name(std::string_view path);

// A file name has an extension when it holds a dot after its first byte: ".x"
// has none, "x." has an empty one.
bool has_extension(std::string_view path);

// The folder joined with a name ("" is the working folder).
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace vellicor
