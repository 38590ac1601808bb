// Helpers for tests that work on real files: a private temporary folder,
// whole-file reads and writes, running a step as another user or inside a
// private mount namespace, processes killed in the middle of their work,
// leftover temporary files, and a dialog provider with scripted answers.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "main/dialogs.hpp"
#include "platform/files.hpp"

namespace vellicor::testing_support {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vellicor-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Names of the folder's entries, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(path_)) result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct FileIdentity {
    ino_t inode = 0;
    timespec modified{};
    unsigned mode = 0;
    bool operator==(const FileIdentity& other) const {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && mode == other.mode;
    }
};

inline FileIdentity identity_of(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return {info.st_ino, info.st_mtim, static_cast<unsigned>(info.st_mode & 07777)};
}

// Runs `step` in a child process and returns what it returned, or nullopt
// with `why` set when the child could not be prepared.
inline std::optional<std::string> run_in_child(const std::function<bool(std::string&)>& prepare,
                                               const std::function<std::string()>& step, std::string& why) {
    int channel[2];
    if (::pipe(channel) != 0) {
        why = "pipe failed";
        return std::nullopt;
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string reason;
        std::string out = prepare(reason) ? "1" + step() : "0" + reason;
        (void)!::write(channel[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (out.empty()) {
        why = "the child process said nothing";
        return std::nullopt;
    }
    if (out[0] == '0') {
        why = out.substr(1);
        return std::nullopt;
    }
    return out.substr(1);
}

// Drops to the unprivileged user "nobody" (65534) when running as root, so
// that permission checks apply.
inline bool become_unprivileged(std::string& why) {
    if (::geteuid() != 0) return true;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
        ::setresuid(65534, 65534, 65534) != 0) {
        why = std::string("cannot switch to user 65534: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Moves this process into a mount namespace of its own (inside a user
// namespace when not root), where its mounts are seen by no other process.
inline bool enter_private_mount_namespace(std::string& why) {
    const int flags = ::geteuid() == 0 ? CLONE_NEWNS : (CLONE_NEWUSER | CLONE_NEWNS);
    if (::unshare(flags) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("no private mount namespace: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Makes `folder` read-only for this process alone: a private mount namespace
// with a read-only bind of the folder.
inline bool make_read_only(const std::string& folder, std::string& why) {
    if (!enter_private_mount_namespace(why)) return false;
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        why = std::string("no read-only bind mount: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Mounts a tmpfs of `bytes` on `folder` for this process alone (a private
// mount namespace): a small disk that a test can fill.
inline bool mount_small_disk(const std::string& folder, size_t bytes, std::string& why) {
    if (!enter_private_mount_namespace(why)) return false;
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = std::string("no tmpfs mount: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Writes a file of that name until the disk that holds it is full.
inline bool fill_disk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// Runs `work` in a child process that is killed (SIGKILL) right after its
// `changes`th change on disk. True when the kill came, false when `work`
// ended first (it has then made fewer changes).
inline bool killed_after_change(int changes, const std::function<void()>& work) {
    static int left;
    pid_t child = ::fork();
    if (child == 0) {
        left = changes;
        platform::set_change_observer([] {
            if (--left == 0) ::raise(SIGKILL);
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Runs `work` in a child process and kills it (SIGKILL) after `delay`; `work`
// should go on until it is killed. False when the child ended by itself.
inline bool killed_after(std::chrono::microseconds delay, const std::function<void()>& work) {
    pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(3);
    }
    ::usleep(static_cast<useconds_t>(delay.count()));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Kill moments spread evenly over [0, 1) without a random generator, so that
// a failure can be run again with the same moments.
inline double spread(int i) {
    const double golden = 0.6180339887498949;
    return i * golden - static_cast<long long>(i * golden);
}

// Sets the modification time of `path` (a link itself, not its target)
// `seconds` into the past.
inline void make_older(const std::string& path, long seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The names in `folder` that the atomic writers give their temporary files.
inline std::vector<std::string> temporaries_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 10 && name.rfind(".tmp", 0) == 0 &&
            std::all_of(name.begin() + 4, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            names.push_back(name);
    }
    return names;
}

// Leftovers of killed writers planted in `folder`, with a user's own entries
// whose names look like them. Only `stale` may be removed by a sweep.
struct PlantedTemporaries {
    std::vector<std::string> stale;
    std::vector<std::string> kept;
};

inline PlantedTemporaries plant_temporaries(const std::string& folder) {
    constexpr long kHourAgo = 60 * 60;
    PlantedTemporaries planted;
    auto file = [&](const std::string& name, long age, bool stale) {
        write_file(folder + "/" + name, "left over");
        make_older(folder + "/" + name, age);
        (stale ? planted.stale : planted.kept).push_back(name);
    };
    file(".tmpAb3dE9", kHourAgo, true);
    file(".tmp0z9Y8x", 11 * 60, true);
    file(".tmpFr3sh1", 0, false);      // being written right now, for all we know
    file(".tmpNew123", 8 * 60, false);  // younger than the limit
    // A user's own files of similar names, however old.
    for (const char* name : {".tmpAb3dE", ".tmpAb3dE9x", ".tmpAb3dE9.json", ".tmp_b3dE9", ".TMPAb3dE9", "tmpAb3dE9x",
                             ".tmpAb3-E9", ".tmpAb3d\xc3\xa9"})
        file(name, kHourAgo, false);
    ::mkdir((folder + "/.tmpFolder").c_str(), 0755);
    make_older(folder + "/.tmpFolder", kHourAgo);
    planted.kept.push_back(".tmpFolder");
    ::symlink(".tmpAb3dE", (folder + "/.tmpLinked").c_str());
    make_older(folder + "/.tmpLinked", kHourAgo);
    planted.kept.push_back(".tmpLinked");
    ::mkfifo((folder + "/.tmpFifo01").c_str(), 0644);
    make_older(folder + "/.tmpFifo01", kHourAgo);
    planted.kept.push_back(".tmpFifo01");
    // Another user's file of the writers' pattern is not this editor's leftover.
    if (::geteuid() == 0) {
        write_file(folder + "/.tmpOther1", "theirs");
        if (::chown((folder + "/.tmpOther1").c_str(), 65534, 65534) == 0) {
            make_older(folder + "/.tmpOther1", kHourAgo);
            planted.kept.push_back(".tmpOther1");
        }
    }
    return planted;
}

// A small FAT file system in an image file, mounted through FUSE (fusefat)
// inside `folder`. It keeps no permission bits: changing a file's mode fails
// there. Mounting needs mkfs.vfat, fusefat and /dev/fuse; without them
// mounted() is false and `why` says what is missing.
class FatMount {
public:
    FatMount(const std::string& folder, std::string& why) : image_(folder + "/fat.img"), path_(folder + "/fat") {
        ::mkdir(path_.c_str(), 0755);
        if (truncate_image(image_) != 0) {
            why = "cannot make the image file";
            return;
        }
        if (!run_quietly("mkfs.vfat '" + image_ + "'")) {
            why = "mkfs.vfat is missing or failed";
            return;
        }
        if (!run_quietly("fusefat -o rw+ '" + image_ + "' '" + path_ + "'")) {
            why = "fusefat is missing or cannot mount here";
            return;
        }
        mounted_ = true;
    }
    ~FatMount() {
        if (mounted_ && !run_quietly("fusermount -u '" + path_ + "'")) run_quietly("umount '" + path_ + "'");
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

private:
    static int truncate_image(const std::string& image) {
        const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        const int result = ::ftruncate(fd, 8 << 20);
        ::close(fd);
        return result;
    }
    static bool run_quietly(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::string image_;
    std::string path_;
    bool mounted_ = false;
};

// Answers dialogs from a script and records every request.
class ScriptedDialogs : public DialogProvider {
public:
    // nullopt = the user cancels.
    void answer(std::optional<std::string> path) { answers_.push_back(std::move(path)); }
    void refuse(std::string text) { failure_ = std::move(text); }

    Result<std::optional<std::string>> show(const FileDialogRequest& request) override {
        requests.push_back(request);
        if (failure_) return fail(*failure_);
        if (answers_.empty()) return std::optional<std::string>();
        auto next = answers_.front();
        answers_.pop_front();
        return next;
    }

    std::vector<FileDialogRequest> requests;

private:
    std::deque<std::optional<std::string>> answers_;
    std::optional<std::string> failure_;
};

}  // namespace vellicor::testing_support
