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
// Followed by the library paths of the two files, ", " between them.
inline constexpr const char* kDuplicateIdFiles = "两个节点文件的 ID 相同，请删除其中一个：";
// A node file to move or replace that is no regular file (a pipe, a device).
inline constexpr const char* kUnreadableNodeFile = "节点文件无法读取";
// Followed by the system's text, " at path " and the node file's quoted path.
inline constexpr const char* kLibraryWriteFailed = "无法写入节点库：";

Status library_edit(const LibraryEditRequest& request);

// Refuses a node text whose title is reserved, or whose id or title another
// node file of the library already has (`excluded`: the library path of the
// file being replaced). When two files of the library, the excluded one
// included, already share the text's id, the message names them.
Status check_definition_unique(const std::string& root, std::string_view contents,
                               const std::optional<std::string>& excluded);

// Moves the node file `source` to `destination`, which must be free, in one
// rename, and then, given `text`, replaces the moved file's contents with it
// atomically. A process ended at any moment leaves the file under exactly one
// of the two names, with its old or its new contents. When the new contents
// cannot be written, the file goes back to its old name.
Status move_node_file(const std::string& source, const std::string& destination,
                      std::optional<std::string_view> text);

}  // namespace vellicor
