/*
 * Carries out file and folder operations with Linux system calls and hands failures back as error
 * values built from errno. Raw descriptors are wrapped in a File soon after opening, so early
 * returns still close them. Operations come in two styles: by path, and by a single name inside an
 * already open folder, which keeps working on that folder even if its path is renamed. Many
 * completed changes to disk are announced to one process-wide observer. Durable replacement takes
 * several calls in order: write, sync the file, rename, then sync the directory.
 */
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

namespace vellicor::platform {

// Bridge between File and raw descriptors. adopt passes ownership to the File, so the caller must
// not close the number afterwards; fd only lends it, for use while the File stays open.
struct FileAccess {
    static File adopt(int fd) { return File(fd); }
    static int fd(const File& file) { return file.fd_; }
};

namespace {

// Must run before any other call that can overwrite errno. Where a cleanup call comes first, the
// functions below save errno themselves.
OsError last_error() { return OsError::system(errno); }

// Shared by the whole process and read without a lock; null means nobody is told.
void (*change_observer)() = nullptr;

// Marks the end of one change on disk (tests may end the process here).
void changed() {
    if (change_observer) change_observer();
}

// Sockets, pipes and devices become Other. Symlink can appear only when the caller's status call
// did not follow links.
EntryKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::Regular;
    if (S_ISDIR(mode)) return EntryKind::Directory;
    if (S_ISLNK(mode)) return EntryKind::Symlink;
    return EntryKind::Other;
}

FileStatus status_from(const struct stat& info) {
    FileStatus status;
    status.kind = kind_of(info.st_mode);
    // Drops the setuid, setgid and sticky bits: 04755 is reported as 0755.
    status.permissions = info.st_mode & 0777;
    status.owned_by_current_user = info.st_uid == geteuid();
    status.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.inode = static_cast<std::uint64_t>(info.st_ino);
    status.links = static_cast<std::uint64_t>(info.st_nlink);
    // struct stat carries no mount id, so the device number fills the field. statx_status may put
    // a real mount id there, so compare mounts only between results of the same route.
    status.mount = status.device;
    status.modified = info.st_mtim.tv_sec;
    return status;
}

// Repeats an open that a signal interrupted, so callers see only real failures. The mode matters
// only together with O_CREAT.
int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int open_at_retrying(int folder, const char* name, int flags) {
    int fd;
    do fd = ::openat(folder, name, flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Work inside an open folder takes one plain component: a "/" or a ".." would
// reach past the folder.
bool is_single_name(const std::string& name) {
    // "notes.txt" and ".hidden" pass; "", ".", ".." and "a/b" do not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::string OsError::text() const {
    // Code 0 marks an error that has only its own description and no system number.
    if (code_ == 0) return description_;
    char buffer[256];
    // This form of strerror_r returns the message and may leave the buffer untouched, so the
    // returned pointer is the one to use.
    const char* message = strerror_r(code_, buffer, sizeof buffer);
    return std::string(message) + " (os error " + std::to_string(code_) + ")";
}

bool OsError::not_found() const { return code_ == ENOENT; }
bool OsError::is_directory() const { return code_ == EISDIR; }
bool OsError::already_exists() const { return code_ == EEXIST; }
bool OsError::symlink_loop() const { return code_ == ELOOP; }
bool OsError::mode_unsupported() const { return code_ == EPERM || code_ == ENOSYS || code_ == EOPNOTSUPP; }

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep. The exchange
    // below leaves the source at -1, so one descriptor never has two owners.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);  // a failed close of a synced file loses nothing
    // Makes a second close() do nothing, rather than close a number the system may have given to
    // another file since.
    fd_ = -1;
}

OsResult<std::string> canonical_path(const std::string& path) {
    // With a null buffer realpath allocates the result with malloc, hence free as the deleter. It
    // fails when a component of the path does not exist.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return last_error();
    return std::string(resolved.get());
}

OsResult<File> open_existing_for_writing(const std::string& path) {
    // No O_TRUNC: the old contents stay until overwritten. O_NOFOLLOW refuses a symlink as the
    // last component, and O_NONBLOCK keeps the open of a pipe without a reader from waiting.
    int fd = open_retrying(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return last_error();
    return FileAccess::adopt(fd);
}

OsResult<File> create_new_file(const std::string& path) {
    // O_EXCL makes the existence check and the creation one step: a name already taken, even by a
    // dangling symlink, fails with EEXIST. The umask narrows 0666.
    int fd = open_retrying(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return last_error();
    File file = FileAccess::adopt(fd);
    changed();
    return file;
}

OsResult<FileStatus> status_of(const File& file) {
    struct stat info;
    if (::fstat(FileAccess::fd(file), &info) != 0) return last_error();
    return status_from(info);
}

namespace {

// The status by statx, with the mount id where the system reports one (the
// device number stands in for it elsewhere).
OsResult<FileStatus> statx_status(int folder, const char* path, int flags) {
    struct statx info {};
    if (::statx(folder, path, flags, STATX_BASIC_STATS | STATX_MNT_ID, &info) != 0) return last_error();
    FileStatus status;
    status.kind = kind_of(info.stx_mode);
    status.permissions = info.stx_mode & 0777;
    status.owned_by_current_user = info.stx_uid == geteuid();
    status.size = info.stx_size;
    status.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    status.inode = info.stx_ino;
    status.links = info.stx_nlink;
    // The kernel sets the mask bit only when it filled in the mount id; without this test an
    // unsupported field would read as mount 0.
    status.mount = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : status.device;
    status.modified = info.stx_mtime.tv_sec;
    return status;
}

}  // namespace

OsResult<FileStatus> status_of(const std::string& path, bool follow_links) {
    // AT_FDCWD resolves a relative path against the current directory.
    return statx_status(AT_FDCWD, path.c_str(), follow_links ? 0 : AT_SYMLINK_NOFOLLOW);
}

// Continues after short writes: if 4 of 10 bytes are taken, next moves by 4 and 6 are left. Empty
// input succeeds without a call. After a failure the bytes already written stay in the file.
OsStatus write_all(File& file, std::string_view bytes) {
    const char* next = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // Linux writes at most about 2 GiB per call; larger requests come back short.
        ssize_t written = ::write(FileAccess::fd(file), next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        // Retrying a write that takes nothing could loop forever, so it counts as an I/O error.
        if (written == 0) return OsError::system(EIO);
        next += written;
        left -= static_cast<size_t>(written);
        changed();
    }
    return os_ok();
}

OsStatus sync(File& file) {
    // Covers the file's data and metadata, not the folder entry that names it; sync_directory is
    // for that.
    if (::fsync(FileAccess::fd(file)) != 0) return last_error();
    changed();
    return os_ok();
}

OsStatus set_permissions(File& file, unsigned permissions) {
    if (::fchmod(FileAccess::fd(file), permissions & 0777) != 0) return last_error();
    changed();
    return os_ok();
}

OsStatus rename_replacing(const std::string& from, const std::string& to) {
    // Replaces an existing target in one step, so others see the old file or the new one. Both
    // paths must be on the same mounted file system.
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    changed();
    return os_ok();
}

OsStatus link_then_unlink(const std::string& from, const std::string& to) {
    // link fails with EEXIST when the target name is taken, which is what makes this path refuse
    // to replace.
    if (::link(from.c_str(), to.c_str()) != 0) return last_error();
    changed();
    // The file now has both names; dropping the temporary one cannot lose it.
    if (::unlink(from.c_str()) == 0) changed();
    return os_ok();
}

OsStatus rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        changed();
        return os_ok();
    }
    const int code = errno;
    // Only "not supported here" answers go on to the fallbacks. Others, such as EEXIST for a taken
    // name, are final.
    if (code != EINVAL && code != ENOSYS) return OsError::system(code);

    // The file system has no atomic no-replace rename: a hard link is just as
    // exclusive. Where links are unsupported too (FAT), claim the name with an
    // exclusively created placeholder and rename over that.
    auto linked = link_then_unlink(from, to);
    if (linked) return linked;
    const int link_code = linked.error().code();
    // The same rule for links: EEXIST from link means the target exists and must not reach the
    // placeholder step.
    if (link_code != EPERM && link_code != EOPNOTSUPP && link_code != ENOSYS) return linked;
    int placeholder = open_retrying(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0) return last_error();
    ::close(placeholder);
    changed();
    // This rename replaces the empty placeholder created just above. Until it succeeds, others can
    // see an empty file under the target name.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // Saved because the unlink that takes the placeholder away again may change errno.
        const int rename_code = errno;
        ::unlink(to.c_str());
        return OsError::system(rename_code);
    }
    changed();
    return os_ok();
}

OsStatus remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return last_error();
    changed();
    return os_ok();
}

OsStatus sync_directory(const std::string& path) {
    int fd = open_retrying(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    const int result = ::fsync(fd);
    // Kept before close can overwrite it; it has meaning only when fsync failed.
    const int code = errno;
    ::close(fd);
    if (result != 0) return OsError::system(code);
    changed();
    return os_ok();
}

namespace {

// Every entry of an open listing, which it closes.
OsResult<std::vector<DirectoryEntry>> list_open_directory(DIR* folder) {
    struct CloseFolder {
        void operator()(DIR* open) const { ::closedir(open); }
    };
    std::unique_ptr<DIR, CloseFolder> guard(folder);
    std::vector<DirectoryEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end.
        // Clearing it before each call tells the two apart.
        errno = 0;
        const struct dirent* entry = ::readdir(folder);
        if (!entry) {
            if (errno != 0) return last_error();
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        EntryKind kind;
        switch (entry->d_type) {
        case DT_REG: kind = EntryKind::Regular; break;
        case DT_DIR: kind = EntryKind::Directory; break;
        case DT_LNK: kind = EntryKind::Symlink; break;
        // Some file systems give no type in the listing, so the entry itself is asked, without
        // following links.
        case DT_UNKNOWN: {
            struct stat info;
            if (::fstatat(::dirfd(folder), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;  // removed while listing
                return last_error();
            }
            kind = kind_of(info.st_mode);
            break;
        }
        default: kind = EntryKind::Other; break;
        }
        entries.push_back({name, kind});
    }
    return entries;
}

}  // namespace

OsResult<std::vector<DirectoryEntry>> list_directory(const std::string& path) {
    DIR* folder = ::opendir(path.c_str());
    if (!folder) return last_error();
    return list_open_directory(folder);
}

namespace {

// Reads the whole of an open file that must be a regular file.
OsStatus read_open_file(int fd, std::string& text, size_t spare_capacity) {
    // Takes ownership first, so each return below closes the descriptor.
    File file = FileAccess::adopt(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0) return last_error();
    if (S_ISDIR(info.st_mode)) return OsError::system(EISDIR);
    // Callers open with O_NONBLOCK, so a pipe or device gets as far as this check without hanging
    // and is refused here.
    if (!S_ISREG(info.st_mode)) return OsError::not_a_regular_file();

    size_t expected = static_cast<size_t>(info.st_size);
    size_t used = 0;
    // No huge-page hint here: with it, the first touch of a fresh buffer can
    // stall while the system finds huge pages for it. Reading a 24 MB
    // project in a process that had not read so much before (the editor's
    // first open of a big project) took 240-310 ms in five reads of eight
    // with the hint, and 13-31 ms every time without it.
    if (text.capacity() < expected + 1 + spare_capacity) text.reserve(expected + 1 + spare_capacity);
    // For a 100-byte file the buffer is 101: the first read gives 100, the next gives 0 and ends
    // the loop. If the file grew, byte 101 fills the buffer and it doubles to 202. A reported size
    // of 0 starts with one byte and grows the same way.
    text.resize(expected + 1);  // one spare byte shows whether the file grew
    for (;;) {
        if (used == text.size()) {
            // Reserving first includes the spare room in the same allocation that the resize then
            // uses.
            text.reserve(text.size() * 2 + spare_capacity);
            text.resize(text.size() * 2);
        }
        ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            // A failed read leaves no half-read text with the caller.
            text.clear();
            return OsError::system(code);
        }
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    text.resize(used);
    if (text.capacity() < used + spare_capacity) text.reserve(used + spare_capacity);
    return os_ok();
}

}  // namespace

// Reuses whatever capacity the caller's string already has, and leaves it empty on failure. Unlike
// read_regular_file_at, it follows a symlink at the end of the path.
OsStatus read_regular_file_into(const std::string& path, std::string& text, size_t spare_capacity) {
    text.clear();
    int fd = open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return last_error();
    return read_open_file(fd, text, spare_capacity);
}

OsResult<File> open_folder(const std::string& path) {
    int fd = open_retrying(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return last_error();
    return FileAccess::adopt(fd);
}

OsResult<std::vector<DirectoryEntry>> list_directory(const File& folder) {
    // The listing owns the descriptor it reads from; a copy keeps the folder open.
    int fd = ::fcntl(FileAccess::fd(folder), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return last_error();
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        // Until fdopendir succeeds the copy still belongs to this function and has to be closed
        // here.
        const int code = errno;
        ::close(fd);
        return OsError::system(code);
    }
    ::rewinddir(listing);  // the copy shares its position with every earlier listing
    return list_open_directory(listing);
}

OsResult<FileStatus> entry_status(const File& folder, const std::string& name) {
    if (!is_single_name(name)) return OsError::system(EINVAL);
    return statx_status(FileAccess::fd(folder), name.c_str(), AT_SYMLINK_NOFOLLOW);
}

OsStatus rename_replacing(const File& folder, const std::string& from, const std::string& to) {
    if (!is_single_name(from) || !is_single_name(to)) return OsError::system(EINVAL);
    const int fd = FileAccess::fd(folder);
    if (::renameat(fd, from.c_str(), fd, to.c_str()) != 0) return last_error();
    changed();
    return os_ok();
}

OsStatus remove_file(const File& folder, const std::string& name) {
    if (!is_single_name(name)) return OsError::system(EINVAL);
    // Flag 0 removes files and links; a directory is refused.
    if (::unlinkat(FileAccess::fd(folder), name.c_str(), 0) != 0) return last_error();
    changed();
    return os_ok();
}

OsResult<File> open_entry_for_reading(const File& folder, const std::string& name) {
    if (!is_single_name(name)) return OsError::system(EINVAL);
    int fd = open_at_retrying(FileAccess::fd(folder), name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return last_error();
    return FileAccess::adopt(fd);
}

OsStatus read_regular_file_at(const File& folder, const std::string& name, std::string& text) {
    // Cleared before the name check, so even a refused name leaves no old text behind.
    text.clear();
    if (!is_single_name(name)) return OsError::system(EINVAL);
    int fd = open_at_retrying(FileAccess::fd(folder), name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return last_error();
    return read_open_file(fd, text, 0);
}

// An empty optional means the file is larger than the limit, which is not an error. Reading starts
// at the file's current position, while the size check looks at the whole file.
OsResult<std::optional<std::string>> read_at_most(File& file, size_t limit) {
    const int fd = FileAccess::fd(file);
    struct stat info;
    if (::fstat(fd, &info) != 0) return last_error();
    const size_t expected = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    if (expected > limit) return std::optional<std::string>();

    // One byte past the limit is enough to tell that the file grew too far.
    std::string text;
    // With limit 10 and a 10-byte file the buffer is 11: reads of 10 and 0 return the text. Had
    // the file grown to 11 bytes, used would pass the limit and the answer is the empty optional.
    text.resize(std::min(expected, limit) + 1);
    size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            if (used > limit) return std::optional<std::string>();
            text.resize(std::min(text.size() * 2, limit + 1));
        }
        ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    if (used > limit) return std::optional<std::string>();
    text.resize(used);
    return std::optional<std::string>(std::move(text));
}

// Makes one successful read, which may give less than asked; for a nonzero size, 0 means the end
// of the file.
OsResult<size_t> read_some(File& file, char* buffer, size_t size) {
    for (;;) {
        const ssize_t got = ::read(FileAccess::fd(file), buffer, size);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) return last_error();
    }
}

OsResult<std::string> read_regular_file(const std::string& path, size_t spare_capacity) {
    std::string text;
    if (auto read = read_regular_file_into(path, text, spare_capacity); !read) return read.error();
    return text;
}

OsStatus create_directory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) return last_error();
    changed();
    return os_ok();
}

OsStatus create_directories(const std::string& path) {
    // Tries the full path first, so the usual case of an existing parent costs one call. With only
    // "/a" present, "/a/b/c" fails with ENOENT, the recursion makes "/a/b", and the last mkdir
    // makes "c".
    if (::mkdir(path.c_str(), 0777) == 0) return os_ok();
    int code = errno;
    if (code == EEXIST) {
        struct stat info;
        // stat follows links, so a symlink to a directory counts as one.
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return os_ok();
        return OsError::system(EEXIST);
    }
    if (code != ENOENT) return OsError::system(code);
    std::string parent = path;
    while (!parent.empty() && parent.back() == '/') parent.pop_back();
    const auto slash = parent.rfind('/');
    // A plain name or an entry directly under the root has no parent left to create, which also
    // ends the recursion.
    if (slash == std::string::npos || slash == 0) return OsError::system(code);
    parent.resize(slash);
    if (auto made = create_directories(parent); !made) return made;
    // Another process may have created the directory since the first try, so EEXIST is accepted.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return last_error();
    return os_ok();
}

OsStatus remove_directory(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) return last_error();
    changed();
    return os_ok();
}

void remove_tree(const std::string& path) {
    std::error_code ignored;
    // Errors are dropped, so part of the tree may remain; a caller that needs it gone has to look.
    std::filesystem::remove_all(path, ignored);  // removes links, never what they lead to
}

OsResult<File> open_or_create_file(const std::string& path) {
    // Without O_EXCL or O_TRUNC an existing file is opened with its contents intact.
    int fd = open_retrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return last_error();
    return FileAccess::adopt(fd);
}

OsStatus lock_exclusive(File& file) {
    // Zeroed because this kind of lock requires l_pid to be 0. A write lock also needs a
    // descriptor open for writing.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however far the file grows
    // An open-file-description lock: threads of one process exclude each
    // other too, and a child that inherits nothing keeps nothing.
    while (::fcntl(FileAccess::fd(file), F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) return last_error();
    }
    return os_ok();
}

// Answers false once the path was removed or names another file. The open descriptor keeps its
// inode from being reused, so equal device and inode mean the same file. lstat makes a symlink to
// the file count as different.
OsResult<bool> is_entry_at(const File& file, const std::string& path) {
    struct stat open_info;
    if (::fstat(FileAccess::fd(file), &open_info) != 0) return last_error();
    struct stat path_info;
    if (::lstat(path.c_str(), &path_info) != 0) {
        if (errno == ENOENT) return false;
        return last_error();
    }
    return open_info.st_dev == path_info.st_dev && open_info.st_ino == path_info.st_ino;
}

OsResult<std::string> read_file_part(const std::string& path, uint64_t offset, uint64_t count) {
    int fd = open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return last_error();
    File file = FileAccess::adopt(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0) return last_error();
    if (S_ISDIR(info.st_mode)) return OsError::system(EISDIR);
    if (!S_ISREG(info.st_mode)) return OsError::not_a_regular_file();
    // Never more room than the file has past `offset`, whatever was asked.
    const uint64_t size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    // For size 100, offset 90 and count 50 this is 10 bytes. An offset of 100 or more gives an
    // empty part, and testing it first keeps size - offset from wrapping around.
    std::string part(static_cast<size_t>(offset < size ? std::min(count, size - offset) : 0), '\0');
    size_t used = 0;
    while (used < part.size()) {
        ssize_t got = ::pread(fd, part.data() + used, part.size() - used, static_cast<off_t>(offset + used));
        if (got < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        // The file shrank after fstat; the part is cut to what was read.
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    part.resize(used);
    return part;
}

// Keeps the bytes getrandom already delivered; the fallback fills only what is left, one byte per
// call of the device.
void fill_random(void* buffer, size_t size) {
    auto* next = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t got = ::getrandom(next, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;  // no getrandom: fall back below
        }
        next += got;
        size -= static_cast<size_t>(got);
    }
    if (size > 0) {
        std::random_device device;
        for (; size > 0; --size) *next++ = static_cast<unsigned char>(device());
    }
}

void set_change_observer(void (*observer)()) { change_observer = observer; }

std::uint32_t process_id() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace vellicor::platform
