// Helpers for tests that work on real files: a private temporary folder,
// whole-file reads and writes, running a step as another user or inside a
// private mount namespace, and a dialog provider with scripted answers.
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

// Makes `folder` read-only for this process alone: a private mount namespace
// (inside a user namespace when not root) with a read-only bind of the folder.
inline bool make_read_only(const std::string& folder, std::string& why) {
    const int flags = ::geteuid() == 0 ? CLONE_NEWNS : (CLONE_NEWUSER | CLONE_NEWNS);
    if (::unshare(flags) != 0) {
        why = std::string("no private mount namespace: ") + std::strerror(errno);
        return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        why = std::string("no read-only bind mount: ") + std::strerror(errno);
        return false;
    }
    return true;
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
