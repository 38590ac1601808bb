// The host's part of a large automation request: claiming a 60 MiB
// project.load request from the automation folder and writing the page's
// reply text from it (automation_next's whole job), next to a plain read of
// the same file and simdjson reading its text. Prints figures only.
//
//   automation_request_bench [folder]   (default: a new folder under the system's temp folder)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "automation/automation.hpp"
#include "main/json_reader.hpp"
#include "platform/files.hpp"

using namespace vellicor;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr size_t kTarget = size_t{60} << 20;
const std::string kId = "0a1b2c3d-0000-4000-8000-000000000001";

// A project.load request of about kTarget bytes: nodes whose keys are not in
// order, with texts, numbers and nested ports, as a driving program writes them.
std::string request_text() {
    std::string nodes;
    for (int i = 0; nodes.size() < kTarget - 4096; ++i) {
        if (i) nodes += ',';
        const std::string n = std::to_string(i);
        nodes += R"({"id":"node-)" + n + R"(","type":"task","position":{"x":)" + std::to_string(i % 97 * 300) +
                 R"(,"y":)" + std::to_string(i / 97 * 220.5) + R"(},"parentId":"group-)" + std::to_string(i / 12) +
                 R"(","data":{"format":"vellicor-node","version":1,"title":"Step )" + n +
                 R"(","kind":"io","color":"#6edec4","opacity":1,"glyph":"filter","note":"Node )" + n +
                 R"( of the \"generated\" project: 数据处理","inputs":[{"id":"rows","name":"Records","type":"list"},{"id":"limit","name":"Limit","type":"int"}],"outputs":[{"id":"result","name":"Result","type":"list"}],"collapsed":false}})";
    }
    return R"({"actions":[{"op":"project.load","document":{"format":"vellicor","version":1,"name":"Bench","nodes":[)" +
           nodes + R"(],"edges":[],"viewport":{"x":0,"y":0,"zoom":0.5}}}]})";
}

double best_of(int rounds, const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("automation-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    const std::string text = request_text();
    const fs::path request = folder / (kId + ".request.json");
    const fs::path claimed = folder / (kId + ".processing.json");

    size_t reply_size = 0;
    double claim = 1e300;
    for (int round = 0; round < 5; ++round) {
        { std::ofstream(request, std::ios::binary) << text; }
        claim = std::min(claim, best_of(1, [&] {
            auto reply = claim_next_request(folder.string());
            if (!reply) std::fprintf(stderr, "claim failed: %s\n", reply.error().c_str());
            reply_size = reply ? reply->size() : 0;
        }));
        fs::remove(claimed);
    }
    { std::ofstream(request, std::ios::binary) << text; }
    const double read = best_of(5, [&] {
        auto read = platform::read_regular_file(request.string());
        if (!read) std::fprintf(stderr, "read failed\n");
    });
    const double simdjson = best_of(5, [&] {
        if (!JsonDocument::read(text, BomPolicy::SkipAll)) std::fprintf(stderr, "not JSON\n");
    });
    fs::remove_all(folder);

    std::printf("automation_next of a %.1f MiB project.load request (claim, read, reply text of %.1f MiB): %.0f ms; "
                "plain read of the file %.0f ms; simdjson reading the text %.0f ms; %.0f MB/s\n",
                text.size() / 1048576.0, reply_size / 1048576.0, claim, read, simdjson, text.size() / 1e3 / claim);
    return 0;
}
