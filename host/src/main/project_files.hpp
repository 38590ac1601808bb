// Reading project files, checking project texts, and writing whole files
// atomically: a temporary sibling, flushed, then renamed onto the target.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.hpp"
#include "result.hpp"

namespace vellicor {

// The file's text, checked as a project. Fails with "无法读取项目：" + error
// (a file that is not UTF-8: "stream did not contain valid UTF-8"), or with
// the check's text.
Result<std::string> read_project_file(const std::string& path);

// Checks a project text: leading U+FEFF skipped, exactly one JSON value (depth
// at most 127), then the project check. The text itself is never changed.
// `padded` says that simdjson::SIMDJSON_PADDING readable bytes follow the
// text (see has_json_padding), which saves copying a large text.
Status validate_project_text(std::string_view text, bool padded = false);

// True when the string's capacity leaves the reader's padding past its end.
bool has_json_padding(const std::string& text);

// Checks the text, requires an existing regular file at `path` (a link there
// is refused) and replaces it atomically. An invalid text touches nothing.
Status save_existing_project(const std::string& path, const std::string& text);

// A temporary file beside a target, written and flushed, still open.
struct TempFile {
    std::string path;
    platform::File file;
};

// What heads the errors of a temporary file: its creation, and its writing
// or flushing. Either is followed by the system's text and, but for a
// failed flush, " at path " and the temporary file's quoted path.
struct TempFileTexts {
    const char* create = "无法创建文件：";
    const char* write = "无法写入项目：";
    // When given, the errors name this path (the target) instead of the
    // temporary file, a failed flush included: for writers whose users never
    // see the temporary file, which is gone by the time they read the text.
    std::optional<std::string> named_path = std::nullopt;
};

// Creates ".tmp" + 6 random letters or digits in the target's folder, writes
// the bytes and flushes them. `permissions`, when given, is applied before
// anything is written, where the file system can hold them.
Result<TempFile> write_temp_sibling(const std::string& path, std::string_view bytes,
                                    std::optional<unsigned> permissions = std::nullopt,
                                    const TempFileTexts& texts = {});

// Removes a temporary file after a failure; the outcome does not matter.
void discard_temp(TempFile& temp);

// Writes the bytes to `path`, replacing any file there; an existing regular
// file's permission bits carry over to the new file.
Status replace_file_atomic(const std::string& path, std::string_view bytes, const TempFileTexts& texts = {});

// Writes the bytes to `path` only when nothing has that name at the moment of
// the rename; never replaces.
Status create_file_atomic(const std::string& path, std::string_view bytes, const TempFileTexts& texts = {});

// A fresh temporary name: ".tmp" and 6 characters of A-Z, a-z, 0-9.
// `attempt` counts from 1; the generator is re-seeded before attempt 4.
std::string random_temp_name(int attempt);

// True for exactly the names that random_temp_name gives.
bool is_temp_name(std::string_view name);

// How long a temporary file may go unchanged before a sweep takes it for the
// leftover of a writer that was killed: far longer than any write takes.
inline constexpr std::int64_t kStaleTempSeconds = 10 * 60;

// Removes the entry `name` of the open folder when it is a leftover
// temporary file of the writers: a name of random_temp_name, a regular file
// (not a link) of the current user, unchanged for kStaleTempSeconds. Anything
// else, a fresh temporary file included, stays; failures are ignored.
void remove_stale_temp(const platform::File& folder, const platform::DirectoryEntry& entry);

namespace detail {
// write_temp_sibling with the source of temporary names and the step that
// sets the permission bits supplied (tests).
using TempNameSource = std::function<std::string(int attempt)>;
using PermissionSetter = std::function<platform::OsStatus(platform::File&, unsigned permissions)>;
Result<TempFile> write_temp_sibling(const std::string& path, std::string_view bytes,
                                    std::optional<unsigned> permissions, const TempNameSource& names,
                                    const PermissionSetter& set_permissions = platform::set_permissions,
                                    const TempFileTexts& texts = {});
inline constexpr int kTempNameAttempts = 65536;
}  // namespace detail

}  // namespace vellicor
