// Library paths ("/"-separated, relative to the library folder) and the names
// that a library reserves: checking paths, resolving them on disk without ever
// leaving the library folder or following a link, the read-only system group,
// the built-in node ids and titles.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "main/result.hpp"

namespace vellicor {

inline constexpr const char* kInvalidLibraryPath = "节点库路径包含无效的文件夹或文件名。";
inline constexpr const char* kOutsideLibrary = "节点库不读取链接或目录外的路径。";
inline constexpr const char* kNotLibraryFolder = "节点库路径不是目录。";
inline constexpr const char* kNodeFileExtension = "节点文件扩展名须为 .json。";
inline constexpr const char* kSystemGroupReadOnly = "系统节点分组为只读。";

// The parts of a library path; fails with kInvalidLibraryPath when a part is
// empty, begins with ".", ends with "." or " ", or holds one of \ : * ? " < > |
// or a control character (U+0000-U+001F, U+007F-U+009F).
Result<std::vector<std::string>> split_library_path(std::string_view path);

// True when the text after the name's last "." is "json" in any ASCII case.
bool has_json_extension(std::string_view name);

// The canonical form of `path` when it is exactly `path` and lies in `root`
// (compared by whole components). Fails with the system's error text when the
// path cannot be canonicalised, else with kOutsideLibrary.
Result<std::string> ensure_inside_library(const std::string& path, const std::string& root);

// Walks `parts` down from the canonical `root`, creating each missing level
// when `create` is set, and checks each level: inside the library, a folder.
Result<std::string> resolve_library_folder(const std::string& root, const std::vector<std::string>& parts,
                                           bool create);

// Where the node file of a library path lies: its checked parent folder joined
// with its name. The file itself need not exist.
Result<std::string> resolve_node_file(const std::string& root, std::string_view path);

// True when the path's first part is "basic" in any letter case.
bool is_system_group(std::string_view path);

// The text by which two titles count as the same.
std::string title_key(std::string_view title);

bool is_builtin_id(std::string_view id);

// True when the text (after leading U+FEFF) is a JSON object whose "id" is a
// built-in id.
bool is_builtin_node_text(std::string_view text);

struct DefinitionIdentity {
    std::string id;
    std::string title_key;
};

// The id and title key of a node text that is a JSON object with string "id"
// and "title".
std::optional<DefinitionIdentity> read_definition_identity(std::string_view text);

// The title keys of the built-in definitions' titles, English and Chinese.
const std::unordered_set<std::string>& reserved_title_keys();

}  // namespace vellicor
