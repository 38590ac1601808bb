// Shared pieces of the node library's tests: a library home of its own for
// each test (through the environment, as the editor reads it), node texts,
// and library_tool processes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_test_support.hpp"

extern char** environ;

namespace vellicor::testing_support {

// Sets an environment variable while it lives, then restores the old value.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A temporary folder as the library home, with an empty local data folder
// and profile folder of its own, so that no test sees the user's files.
struct LibraryHome {
    TempFolder root;
    std::string home = root / "home";
    std::string library = root / "home/node-library";
    ScopedVariable home_variable{"VELLICOR_LIBRARY_HOME", root / "home"};
    ScopedVariable data_variable{"XDG_DATA_HOME", root / "data"};
    ScopedVariable profile_variable{"HOME", root / "profile"};
};

inline std::string node_text(const std::string& id, const std::string& title) {
    return nlohmann::json{{"format", "vellicor-node"}, {"version", 1}, {"id", id}, {"title", title}, {"kind", "io"}}
        .dump();
}

// A running library_tool with pipes to its standard input and output.
class ToolProcess {
public:
    explicit ToolProcess(const std::vector<std::string>& args) {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        std::vector<std::string> all{LIBRARY_TOOL};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, LIBRARY_TOOL, &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("spawn");
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    ~ToolProcess() {
        close_input();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) ::close(output_);
    }

    void close_input() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    // One line of its output, without the line feed.
    std::string read_line() {
        std::string line;
        char c;
        while (::read(output_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Waits for the end; the exit status (-1 when killed).
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill() { ::kill(pid_, SIGKILL); }
    // True when it is still running.
    bool running() {
        int status = 0;
        return ::waitpid(pid_, &status, WNOHANG) == 0;
    }
    // Whether output is ready within `milliseconds`.
    bool has_output_within(int milliseconds) {
        pollfd poll_for{output_, POLLIN, 0};
        return ::poll(&poll_for, 1, milliseconds) > 0;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

inline std::string edit_request(const std::string& action, const std::string& path,
                                std::optional<std::string> contents = std::nullopt) {
    nlohmann::json request{{"action", action}, {"path", path}};
    if (contents) request["contents"] = *contents;
    return request.dump();
}

// The library's node files (no name beginning with ".") with their texts, by
// library path.
inline std::map<std::string, std::string> node_files(const std::string& library) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(library); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (name[0] == '.') {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".json")
            files[fs::relative(it->path(), library).string()] = read_file(it->path().string());
    }
    return files;
}

}  // namespace vellicor::testing_support
