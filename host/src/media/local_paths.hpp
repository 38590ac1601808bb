// Turning a path or file URL that a user typed into an absolute local path.
// Pure text work: the file system is never asked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/result.hpp"

namespace vellicor {

// The rules, in order: empty text, control characters (C0, DEL, C1) and
// "\\.\" device paths are invalid; "file:" texts are file URLs; drive,
// UNC and "\\?\" forms, and paths rooted by "\", are not full local paths
// here; "/..." is taken as it is, ".." included; anything else is relative
// to the project file's folder ("\" separates like "/").
Result<std::string> resolve_local_path(std::string_view target, const std::optional<std::string>& project_path);

// A file URL as a path: host "" or "localhost", then "/" and the decoded
// segments. Another host, an encoded "/" or NUL, bytes that are not UTF-8,
// a drive letter as the first segment, a query or a fragment make it
// invalid ("文件链接无效。").
Result<std::string> file_url_to_path(std::string_view url);

// The extension of the last path component, ASCII lower-cased: nothing when
// the name holds no "." after its first character, "" when it ends in ".".
std::optional<std::string> lower_extension(std::string_view path);

}  // namespace vellicor
