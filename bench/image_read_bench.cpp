// read_image_path of a 20 MB picture on the host: the command's whole work
// (argument decoding, checks, the read into the reply) next to a plain read
// of the same file and to copying 20 MB that are already in memory, which is
// what the transport does with every reply of that size. Prints figures only.
//
//   image_read_bench [folder]   (default: a new folder under the system's temp folder)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "main/command.hpp"
#include "main/dispatch.hpp"
#include "media/media_commands.hpp"
#include "platform/files.hpp"

using namespace vellicor;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kBytes = 20'000'000;
constexpr int kRuns = 15;

struct Figures {
    double median;
    double best;
};

Figures measure(const std::function<void()>& work) {
    std::vector<double> runs;
    work();  // warm the page cache and the allocator
    for (int i = 0; i < kRuns; ++i) {
        const auto started = Clock::now();
        work();
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    std::sort(runs.begin(), runs.end());
    return {runs[runs.size() / 2], runs.front()};
}

void print(const char* what, Figures figures) {
    std::printf("%-44s median %7.2f ms, best %7.2f ms\n", what, figures.median, figures.best);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("vellicor-image-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "picture.png").string();
    {
        std::string bytes(kBytes, '\0');
        std::memcpy(bytes.data(), "\x89PNG\r\n\x1a\n", 8);
        for (size_t i = 8; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    const std::string body = json{{"target", path}, {"projectPath", nullptr}}.dump();

    size_t answered = 0;
    const Figures command = measure([&] {
        auto plan = prepare_read_image_path(Invocation{"read_image_path", body, false}, CommandServices{});
        auto outcome = run_guarded(plan->job);
        if (!outcome || !outcome->binary) {
            std::fprintf(stderr, "read_image_path failed: %s\n", outcome ? "not binary" : outcome.error().c_str());
            std::exit(1);
        }
        answered = outcome->body.size();
    });
    const Figures plain_read = measure([&] {
        auto bytes = platform::read_regular_file(path);
        if (!bytes || bytes->size() != kBytes) std::exit(1);
    });
    std::string source(kBytes, 'x');
    const Figures copy = measure([&] {
        std::unique_ptr<char[]> reply(new char[source.size()]);
        std::memcpy(reply.get(), source.data(), source.size());
        if (reply[kBytes - 1] != 'x') std::exit(1);
    });

    std::printf("read_image_path of a %.0f MB picture (%zu bytes answered)\n", kBytes / 1e6, answered);
    print("read_image_path, decode + checks + read", command);
    print("plain read of the same file", plain_read);
    print("copy of 20 MB in memory (the reply's copy)", copy);
    std::printf("command / plain read: %.2fx; command / reply copy: %.2fx\n", command.median / plain_read.median,
                command.median / copy.median);

    std::error_code ignored;
    if (argc <= 1) fs::remove_all(folder, ignored);
    return 0;
}
