// The file-system primitives that the host's file layer is built on. Every
// system call, error number and file descriptor stays behind this interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "main/result.hpp"

namespace vellicor::platform {

// An error of a file operation: a system error number, or a short description
// of a fault that does not come from the system.
class OsError {
public:
    static OsError system(int code) { return OsError(code, {}); }
    static OsError described(std::string description) { return OsError(0, std::move(description)); }
    // A pipe, socket or device where a regular file was needed.
    static OsError not_a_regular_file() { return described(kNotRegularFile); }

    // The system's message followed by " (os error N)", or the description.
    std::string text() const;
    int code() const { return code_; }

    bool not_found() const;
    bool already_exists() const;
    bool symlink_loop() const;  // the last component was a link that may not be followed
    // The file system keeps no permission bits of its own (FAT, many FUSE and
    // network mounts) or refuses to change them: a mode copy there is moot.
    bool mode_unsupported() const;
    bool is_directory() const;  // a folder where a file was needed
    bool is_not_regular_file() const { return code_ == 0 && description_ == kNotRegularFile; }

private:
    static constexpr const char* kNotRegularFile = "not a regular file";
    OsError(int code, std::string description) : code_(code), description_(std::move(description)) {}
    int code_;
    std::string description_;
};

using Unit = Done;

template <class T>
using OsResult = Result<T, OsError>;

using OsStatus = OsResult<Unit>;
inline OsStatus os_ok() { return Unit{}; }

// An open file, closed when the value goes away.
class File {
public:
    File() = default;
    File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }

    bool is_open() const { return fd_ >= 0; }
    void close();

private:
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
    friend struct FileAccess;
};

enum class EntryKind { Regular, Directory, Symlink, Other };

struct FileStatus {
    EntryKind kind = EntryKind::Other;
    unsigned permissions = 0;          // the rwx bits for owner, group and others
    bool owned_by_current_user = false;  // owner is the effective user of this process
    std::uint64_t size = 0;    // in bytes
    std::uint64_t device = 0;  // the file system that holds the entry
    std::uint64_t inode = 0;
    std::uint64_t links = 0;  // the number of names (hard links) the file has
    // The mount that holds the entry: a folder's differs from its parent's
    // exactly when a file system (or a bind of a folder) is mounted on it.
    std::uint64_t mount = 0;
    std::int64_t modified = 0;  // last change of the contents, in seconds since 1970 (UTC)
};

struct DirectoryEntry {
    std::string name;  // raw bytes, as the system stores them
    EntryKind kind = EntryKind::Other;  // of the entry itself: links are not followed
};

// The absolute path with every link, "." and ".." resolved (realpath). A
// relative path counts from the current working folder.
OsResult<std::string> canonical_path(const std::string& path);

// Opens an existing entry for writing only: never created, never truncated,
// a link as the last component refused (symlink_loop), never blocking.
OsResult<File> open_existing_for_writing(const std::string& path);

// Creates a new file for reading and writing, failing with already_exists when
// any entry (a dangling link included) has that name.
OsResult<File> create_new_file(const std::string& path);

OsResult<FileStatus> status_of(const File& file);
OsResult<FileStatus> status_of(const std::string& path, bool follow_links);

// Writes every byte, resuming after short writes and interruptions.
OsStatus write_all(File& file, std::string_view bytes);
// Flushes the file's data and metadata to the disk.
OsStatus sync(File& file);
OsStatus set_permissions(File& file, unsigned permissions);

// Renames, replacing whatever file has the target name.
OsStatus rename_replacing(const std::string& from, const std::string& to);
// Renames only when nothing has the target name (already_exists otherwise).
// Falls back to link_then_unlink where the file system lacks the atomic form.
OsStatus rename_no_replace(const std::string& from, const std::string& to);
// The fallback of rename_no_replace: a hard link at the target, then the
// source name removed.
OsStatus link_then_unlink(const std::string& from, const std::string& to);

OsStatus remove_file(const std::string& path);
// Flushes a folder's entries (the result of a rename) to the disk.
OsStatus sync_directory(const std::string& path);

// Every entry of a folder but "." and "..", in the system's order.
OsResult<std::vector<DirectoryEntry>> list_directory(const std::string& path);

// Opens a folder so that work inside it goes by name relative to the folder
// itself: renaming or relinking the folder's path afterwards changes nothing.
// A link as the last component is refused ("Not a directory").
OsResult<File> open_folder(const std::string& path);

// The same operations on the entries of a folder opened with open_folder.
// Entry names are single components; links in their place are never followed.
OsResult<std::vector<DirectoryEntry>> list_directory(const File& folder);
OsResult<FileStatus> entry_status(const File& folder, const std::string& name);
OsStatus rename_replacing(const File& folder, const std::string& from, const std::string& to);
OsStatus remove_file(const File& folder, const std::string& name);

// Opens an entry of an open folder for reading without following a link in
// its place (symlink_loop) and without blocking on a pipe or a device; check
// the kind with status_of before reading.
OsResult<File> open_entry_for_reading(const File& folder, const std::string& name);

// Reads the regular file `name` of an open folder like read_regular_file_into;
// a link there is refused (symlink_loop).
OsStatus read_regular_file_at(const File& folder, const std::string& name, std::string& text);

// Reads an open file from its current position to its end, or answers nothing
// as soon as it turns out to hold more than `limit` bytes.
OsResult<std::optional<std::string>> read_at_most(File& file, size_t limit);

// Reads the next bytes of an open file into `buffer`, at most `size` of them;
// answers how many, 0 at its end.
OsResult<size_t> read_some(File& file, char* buffer, size_t size);

// Reads a whole regular file without ever blocking on a pipe or a device: any
// entry that is not a regular file is refused. The returned text has at least
// `spare_capacity` bytes of capacity past its end.
OsResult<std::string> read_regular_file(const std::string& path, size_t spare_capacity = 0);
// The same into a text that is reused from call to call (its capacity kept).
OsStatus read_regular_file_into(const std::string& path, std::string& text, size_t spare_capacity = 0);

// Creates one folder (not its ancestors); already_exists when any entry has
// the name.
OsStatus create_directory(const std::string& path);
// Creates a folder with every missing ancestor; an existing folder is fine.
OsStatus create_directories(const std::string& path);
// Removes an empty folder.
OsStatus remove_directory(const std::string& path);
// Removes a folder with everything in it, never following links; failures
// are ignored.
void remove_tree(const std::string& path);

// Opens the file at `path` for reading and writing, creating it empty when
// missing: never truncated, a link at the name refused (symlink_loop).
OsResult<File> open_or_create_file(const std::string& path);
// Takes an exclusive lock over the whole of the open file, waiting while
// another holder keeps it. The lock belongs to this open file alone (not to
// the process) and ends when the file is closed.
OsStatus lock_exclusive(File& file);
// True when the open file is the entry that `path` names now (the same file
// system and inode, links not followed).
OsResult<bool> is_entry_at(const File& file, const std::string& path);

// `count` bytes of a regular file from `offset` (fewer past its end), read
// without ever blocking; any other entry is refused like read_regular_file.
OsResult<std::string> read_file_part(const std::string& path, uint64_t offset, uint64_t count);

// Tests only: `observer` runs after every change that this layer makes on
// disk (a file or folder created, written, flushed, renamed, linked or
// removed), so that a test can end a process between any two of them.
// Null (the default) observes nothing.
void set_change_observer(void (*observer)());

// Bytes from the system's cryptographic random source.
void fill_random(void* buffer, size_t size);

std::uint32_t process_id();

}  // namespace vellicor::platform
