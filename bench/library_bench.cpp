// The node library on the host: library_list over a generated library of
// 2,000 node files next to a plain loop that reads the same files, and the
// throughput of checked writes from 8 processes into one library under its
// lock. Fails when library_list's median is more than twice the loop's, or
// when a write of the 8 processes is lost or altered.
//
//   library_bench [folder]   (default: a new folder under the system's temp folder)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "library/library_commands.hpp"
#include "library/library_edit.hpp"
#include "library/library_home.hpp"
#include "library/library_scan.hpp"

using namespace vellicor;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// Two measurements run here against library folders that the program generates itself. The first
// fills a library and then times the list command, the bare scan and a loop of plain reads in the
// same rounds, so that their medians can be compared. The second forks writers that a pipe holds
// back until all of them exist, then compares the files left on disk with the texts they should
// hold. The library code is given its folder through the VELLICOR_LIBRARY_HOME variable, which
// main therefore sets before each measurement, with a separate home for each. A failure in either
// one makes the exit code 1.
constexpr int kFiles = 2000;
constexpr int kProcesses = 8;
constexpr int kWritesEach = 25;

// A node file of about 2 KB.
std::string node_file(const std::string& id, int index) {
    nlohmann::json node = {{"format", "vellicor-node"}, {"version", 1}, {"id", id},
                           {"title", "数据处理 " + std::to_string(index)}, {"kind", "io"},
                           {"note", "Cleans the rows, drops duplicates and keeps the newest entry per key."},
                           {"inputs", nlohmann::json::array()}, {"outputs", nlohmann::json::array()}};
    // The ports make up most of the text and do not depend on index, so the files come out nearly
    // equal in size.
    for (int port = 0; port < 8; ++port) {
        node["inputs"].push_back({{"id", "in-" + std::to_string(port)}, {"name", "输入 " + std::to_string(port)},
                                  {"type", "table"}, {"description", "Rows that the step reads, one per record"}});
        node["outputs"].push_back({{"id", "out-" + std::to_string(port)}, {"name", "输出 " + std::to_string(port)},
                                   {"type", "table"}, {"description", "Rows that the step writes"}});
    }
    return node.dump(2) + "\n";
}

// A file that cannot be opened yields an empty string, not an error; callers notice it because the
// size or the text then differs from what they expect.
std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes its own copy to sort, so the caller's list keeps its order. The list must not be empty; 15
// values give index 7, the eighth smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool bench_list(const std::string& home) {
    const std::string library = home + "/node-library";
    std::vector<std::string> paths;
    size_t bytes = 0;
    for (int i = 0; i < kFiles; ++i) {
        // The two remainders repeat together after 20 files, so 2,000 files spread over 20 folders
        // of 100. Node 13, for example, goes to group-3/set-1.
        const std::string folder = library + "/group-" + std::to_string(i % 10) + "/set-" + std::to_string(i % 4);
        fs::create_directories(folder);
        const std::string path = folder + "/node-" + std::to_string(i) + ".json";
        const std::string text = node_file("node-" + std::to_string(i), i);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything is timed.
        std::ofstream(path, std::ios::binary) << text;
        paths.push_back(path);
        bytes += text.size();
    }

    std::vector<double> listed, plain, scanned;
    size_t reply_size = 0;
    // All three timings share a round, so a slow spell of the machine touches them alike instead
    // of spoiling just one median.
    for (int round = 0; round < 15; ++round) {
        auto start = Clock::now();
        // Preparing the command and running its job both count towards the listed time.
        auto plan = prepare_library_list(Invocation{"library_list", "{}", false}, CommandServices{});
        auto reply = plan->job();
        listed.push_back(milliseconds_since(start));
        if (!reply) {
            std::printf("library_list failed: %s\n", reply.error().c_str());
            return false;
        }
        reply_size = reply->body.size();

        start = Clock::now();
        auto scan = scan_library(*open_library_folder());
        scanned.push_back(milliseconds_since(start));

        start = Clock::now();
        size_t read = 0;
        for (const auto& path : paths) read += read_whole(path).size();
        plain.push_back(milliseconds_since(start));
        // The sum proves that the loop read all the bytes written above; a short read would make
        // the plain loop look faster than it is.
        if (read != bytes) return false;
    }
    const double ratio = median(listed) / median(plain);
    std::printf("library_list, %d files (%.1f MB), reply %.1f MB: median %.2f ms; plain read loop %.2f ms; ratio %.2f\n",
                kFiles, bytes / 1e6, reply_size / 1e6, median(listed), median(plain), ratio);
    std::printf("  the scan alone, without the reply's JSON: %.2f ms\n", median(scanned));
    // A ratio of exactly 2.0 still passes: 30 ms against 15 ms is accepted, 31 ms is not.
    if (ratio > 2.0) {
        std::printf("library_list takes more than twice the plain loop\n");
        return false;
    }
    return true;
}

// The text follows from the two numbers alone, so the parent can rebuild what a child wrote
// without any exchange between them. Process 3, write 7 gives the id p3-7.
std::string written_text(int process, int write) {
    const std::string id = "p" + std::to_string(process) + "-" + std::to_string(write);
    return nlohmann::json{{"format", "vellicor-node"}, {"version", 1}, {"id", id}, {"title", "Node " + id}, {"kind", "io"}}
        .dump();
}

bool bench_lock(const std::string& home) {
    const std::string library = home + "/node-library";
    fs::create_directories(library);
    std::fflush(stdout);  // the children must not print it again
    // This pipe is the starting gate: nothing is ever written to it, and the children wait for its
    // end of file.
    int release[2];
    if (::pipe(release) != 0) return false;
    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process) {
        pid_t child = ::fork();
        if (child == 0) {
            ::close(release[1]);
            // End of file comes only when no process holds the write end any more. That is why the
            // child has just closed its inherited copy; with it open, this read would wait for
            // ever.
            char byte;
            (void)!::read(release[0], &byte, 1);  // returns once the parent closes its end
            int failures = 0;
            for (int write = 0; write < kWritesEach; ++write) {
                LibraryEditRequest request;
                request.action = "write";
                request.path = "p" + std::to_string(process) + "-" + std::to_string(write) + ".json";
                request.contents = written_text(process, write);
                if (auto outcome = library_edit(request); !outcome) {
                    std::printf("write failed: %s\n", outcome.error().c_str());
                    ++failures;
                }
            }
            // _exit does not flush stdio buffers, so the failure messages above would be lost
            // without this.
            std::fflush(stdout);
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(release[0]);
    // The clock starts before the gate opens, so no write can precede it, and the cost of forking
    // stays out of the figure.
    const auto start = Clock::now();
    ::close(release[1]);
    bool ok = true;
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by a signal counts as failed too. The loop goes on after a failure, so all
        // children are waited for before the files are checked.
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const double elapsed = milliseconds_since(start);
    int present = 0;
    for (int process = 0; process < kProcesses; ++process)
        for (int write = 0; write < kWritesEach; ++write) {
            const std::string path = library + "/p" + std::to_string(process) + "-" + std::to_string(write) + ".json";
            // Exit codes alone would not reveal a file that a later write damaged, so the contents
            // are compared as well.
            if (fs::exists(path) && read_whole(path) == written_text(process, write)) ++present;
        }
    std::printf("library_edit, %d processes x %d checked writes: %d of %d files present and exact; %.0f writes/s\n",
                kProcesses, kWritesEach, present, kProcesses * kWritesEach, kProcesses * kWritesEach / (elapsed / 1000));
    return ok && present == kProcesses * kWritesEach;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : (fs::temp_directory_path() / ("library-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(folder);
    const std::string list_home = folder + "/list", lock_home = folder + "/lock";
    ::setenv("VELLICOR_LIBRARY_HOME", list_home.c_str(), 1);
    bool ok = bench_list(list_home);
    ::setenv("VELLICOR_LIBRARY_HOME", lock_home.c_str(), 1);
    // The call stands on the left of && so that it runs even when the listing has failed.
    ok = bench_lock(lock_home) && ok;
    if (argc <= 1) fs::remove_all(folder);
    return ok ? 0 : 1;
}
