// One change to the library folder, made under the library's lock: create or
// remove a folder, write, remove, move or replace a node file. Node texts that
// are written pass the node document check and the library's uniqueness rules.
#pragma once

#include <optional>
#include <string>

#include "main/result.hpp"

namespace vellicor {

struct LibraryEditRequest {
    std::string action;  // "folder", "write", "remove", "remove-folder", "move" or "replace"
    std::string path;
    std::optional<std::string> destination;
    std::optional<std::string> contents;
    bool skip_existing = false;
};

inline constexpr const char* kUnknownLibraryAction = "未知的节点库操作。";
inline constexpr const char* kMissingDestination = "缺少目标文件名。";
inline constexpr const char* kMissingDefinition = "缺少节点定义。";
inline constexpr const char* kNodeFileNotJson = "节点文件不是有效的 JSON。";
inline constexpr const char* kTitleTaken = "节点库中已有同名节点，请使用其他名称。";
inline constexpr const char* kIdTaken = "节点库已存在同 ID 定义，请刷新后再试。";
inline constexpr const char* kDefinitionChanged = "待保存节点的库文件已变化，请刷新后再试。";

Status library_edit(const LibraryEditRequest& request);

// Refuses a node text whose title is reserved, or whose id or title another
// node file of the library already has (`excluded`: the library path of the
// file being replaced).
Status check_definition_unique(const std::string& root, std::string_view contents,
                               const std::optional<std::string>& excluded);

// Writes `text` as a new file at `destination`, then removes `source`.
Status move_node_file(const std::string& source, const std::string& destination, std::string_view text);

}  // namespace vellicor
