// Saving generated 10 MB and 50 MB projects through save_project's code path,
// next to a plain write + fsync + rename of the same bytes, and the project
// check's throughput. Prints figures only.
//
//   save_bench [folder]   (default: a new folder under the system's temp folder)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "main/command.hpp"
#include "main/project_commands.hpp"
#include "main/project_files.hpp"
#include "platform/files.hpp"

using namespace vellicor;
using Clock = std::chrono::steady_clock;

namespace {

// Project texts of a chosen size are generated here and timed through checking, saving, the save
// command's two stages and opening with a reply. The builders nest: ports go into definitions,
// definitions into tasks, and tasks, frames and edges into a graph, which calls itself for inner
// canvases. A complete project is wrapped around that and scaled until it comes close to the
// wanted size. The target and the reference file are both created before timing starts, so the
// timed writes meet existing files. Any failed step ends the program at once, so figures are
// printed only for a size whose steps all succeeded.
json port(const std::string& prefix, int index) {
    return {{"id", prefix + "-" + std::to_string(index)},
            {"name", (prefix == "in" ? "输入 " : "输出 ") + std::to_string(index + 1)},
            {"type", index % 3 == 0 ? "string" : (index % 3 == 1 ? "number" : "table")},
            {"description", "Values that the step " + std::string(prefix == "in" ? "reads" : "writes")}};
}

// The id drives the variety: every seventh definition is a comment, and a template link runs from
// tpl-0 to tpl-19. That range must match the 20 templates that project_text writes, or links would
// point at nothing.
json definition(int id, int ports, bool with_template) {
    json data = {{"format", "vellicor-node"},
                 {"version", 1},
                 {"title", "数据处理 " + std::to_string(id)},
                 {"kind", id % 7 == 0 ? "comment" : "io"},
                 {"note", "Cleans the rows, drops duplicates and keeps the newest entry per key."},
                 {"color", "#4f8cff"},
                 {"opacity", 1},
                 {"glyph", "database"},
                 {"collapsed", false},
                 {"inputs", json::array()},
                 {"outputs", json::array()}};
    for (int i = 0; i < ports; ++i) data["inputs"].push_back(port("in", i));
    for (int i = 0; i < ports; ++i) data["outputs"].push_back(port("out", i));
    if (with_template) data["templateId"] = "tpl-" + std::to_string(id % 20);
    return data;
}

// Lays tasks out in rows of 40. For n = 85 the column is 5 and the row 2, giving x = 1340.5 and y
// = 440.25; the task gets 2 + 1 = 3 ports each way and, as 85 divides by 5, a link to tpl-5.
json task(const std::string& id, int n, const std::string& parent) {
    json node = {{"id", id},
                 {"type", "task"},
                 {"position", {{"x", 40.5 + (n % 40) * 260}, {"y", 80.25 + (n / 40) * 180}}},
                 {"data", definition(n, 2 + n % 4, n % 5 == 0)}};
    // A task outside any frame has no parentId key at all, rather than an empty one.
    if (!parent.empty()) node["parentId"] = parent;
    return node;
}

json frame(const std::string& id, int n) {
    return {{"id", id},
            {"type", "frame"},
            {"position", {{"x", n * 700.0}, {"y", 0}}},
            {"width", 640},
            {"height", 420},
            {"data",
             {{"title", "分组 " + std::to_string(n)},
              {"color", "#aabbcc"},
              {"opacity", 0.35},
              {"collapsed", false},
              {"manualSize", false}}}};
}

// The handles exist on every task because a task has at least two ports each way: out-0 for the
// source, in-0 or in-1 for the target.
json edge(const std::string& from, const std::string& to, int n) {
    return {{"id", "edge-" + std::to_string(n)},
            {"source", from},
            {"sourceHandle", "out-0"},
            {"target", to},
            {"targetHandle", "in-" + std::to_string(n % 2)}};
}

// A canvas of `count` nodes: frames, tasks in them, and every tenth task a
// packed node whose inner canvas nests `depth` levels further.
json graph(const std::string& prefix, int count, int depth) {
    json nodes = json::array();
    json edges = json::array();
    // At least one frame is made, even for a small count, because the frame number below is a
    // remainder by this value. 200 tasks get 8 frames, 10 tasks get 1.
    const int frames = std::max(1, count / 25);
    for (int f = 0; f < frames; ++f) nodes.push_back(frame(prefix + "frame-" + std::to_string(f), f));
    for (int i = 0; i < count; ++i) {
        const std::string id = prefix + "node-" + std::to_string(i);
        // Every third task sits in a frame. With 8 frames, task 9 goes into frame-1. Frames were
        // added first, so a parent stands before its children in the list.
        json node = task(id, i, i % 3 == 0 ? prefix + "frame-" + std::to_string(i % frames) : "");
        // An inner canvas has 12 tasks, so only its task 9 can nest again: depth 3 gives a chain
        // of three inner canvases, not a growing tree. The task's id becomes the prefix, which
        // keeps ids unique, as in node-9/node-9/node-3.
        if (depth > 0 && i % 10 == 9) node["data"]["subgraph"] = graph(id + "/", 12, depth - 1);
        nodes.push_back(std::move(node));
        // Links each task to the one before it, so count tasks form one chain of count - 1 edges.
        if (i > 0) edges.push_back(edge(prefix + "node-" + std::to_string(i - 1), id, i));
    }
    return {{"nodes", nodes}, {"edges", edges}};
}

std::string project_text(int count) {
    json project = graph("", count, 3);
    project["format"] = "vellicor";
    project["version"] = 1;
    project["name"] = "基准项目";
    project["viewport"] = {{"x", 0}, {"y", 0}, {"zoom", 1}};
    project["templates"] = json::array();
    for (int t = 0; t < 20; ++t) {
        json tpl = definition(t, 3, false);
        tpl["id"] = "tpl-" + std::to_string(t);
        project["templates"].push_back(tpl);
    }
    // The extra canvases are small beside the main graph: for count = 200 they hold 10 tasks each.
    // Their prefixes c0/ to c2/ keep their ids apart from the main graph's.
    project["canvases"] = json::array();
    for (int c = 0; c < 3; ++c)
        project["canvases"].push_back(
            {{"id", "canvas-" + std::to_string(c)}, {"name", "画布 " + std::to_string(c)}, {"graph", graph("c" + std::to_string(c) + "/", count / 20, 1)}});
    return project.dump(2);
}

// Size does not grow strictly with count, since templates are a fixed cost and ids get longer. So
// a first guess is scaled from a 200-task sample, then corrected by the size it really gave: a
// text 5% too long lowers count by about 5%. The result is close to the wanted size, not exact.
std::string project_of_size(size_t bytes) {
    const size_t sample = project_text(200).size();
    int count = static_cast<int>(200.0 * bytes / sample);
    std::string text = project_text(count);
    count = static_cast<int>(count * static_cast<double>(bytes) / text.size());
    return project_text(count);
}

double seconds_of(const std::function<void()>& step) {
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median of several runs.
double median_seconds(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(seconds_of(step));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Works inside timed steps as well, since it leaves the process directly instead of passing an
// error up through the timing functions.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "save_bench: %s failed\n", what);
        std::exit(1);
    }
}

// The reference: the same bytes written to a temporary sibling, flushed and
// renamed over the target, with nothing else.
void plain_atomic_write(const std::string& target, const std::string& bytes) {
    // The temporary file lies in the target's own folder because a rename replaces a file in one
    // step only within a single file system.
    const std::string temp = target + ".plain";
    auto file = platform::create_new_file(temp);
    require(file.ok(), "plain create");
    require(platform::write_all(*file, bytes).ok(), "plain write");
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file without its contents.
    require(platform::sync(*file).ok(), "plain fsync");
    require(platform::rename_replacing(temp, target).ok(), "plain rename");
    (void)platform::sync_directory(std::filesystem::path(target).parent_path().string());
}

void bench_size(const std::string& folder, size_t megabytes) {
    // The shift counts in MiB, while mb below is decimal: 10 asks for 10,485,760 bytes and prints
    // as about 10.5 MB.
    const std::string text = project_of_size(megabytes << 20);
    const double mb = text.size() / 1e6;
    const std::string target = folder + "/bench-" + std::to_string(megabytes) + ".vellicor";
    const std::string reference = folder + "/plain-" + std::to_string(megabytes) + ".vellicor";
    {
        auto created = platform::create_new_file(target);
        require(created.ok() && platform::write_all(*created, "{}").ok(), "setup");
    }
    plain_atomic_write(reference, text);

    std::string padded = text;
    // Same text, but with room for 64 more bytes behind it, which goes with the true passed to the
    // check below. The reserve comes before the timing so that its possible reallocation and copy
    // are not measured.
    padded.reserve(text.size() + 64);
    // Timed apart from the median, because the first run can carry one-time costs that the seven
    // later ones no longer show.
    const double first_check = seconds_of([&] { require(validate_project_text(text).ok(), "check"); });
    const double check = median_seconds(7, [&] { require(validate_project_text(text).ok(), "check"); });
    const double check_padded = median_seconds(7, [&] { require(validate_project_text(padded, true).ok(), "check"); });

    // Alternate the two writes so that both see the same disk and cache state.
    std::vector<double> saves, plains;
    for (int run = 0; run < 9; ++run) {
        saves.push_back(seconds_of([&] { require(save_project_to_path(target, text).ok(), "save"); }));
        plains.push_back(seconds_of([&] { plain_atomic_write(reference, text); }));
    }
    std::sort(saves.begin(), saves.end());
    std::sort(plains.begin(), plains.end());
    const double save = saves[saves.size() / 2];
    const double plain = plains[plains.size() / 2];

    // Built outside the timing. Quotes and line breaks of the project are escaped inside the JSON
    // string, so the body is larger than the text itself.
    const std::string body = json{{"path", target}, {"contents", text}}.dump();
    std::vector<double> decodes, jobs;
    for (int run = 0; run < 5; ++run) {
        // The optional lets the plan be created inside the timed step and still outlive it, so
        // that decoding and the job get separate times.
        std::optional<Result<CommandPlan>> plan;
        decodes.push_back(seconds_of([&] {
            plan.emplace(prepare_save_project(Invocation{"save_project", body, false}, CommandServices{}));
        }));
        // The plan must be known to be good before the next step reaches into it for its job.
        require(plan->ok(), "decode");
        jobs.push_back(seconds_of([&] { require((*plan)->job().ok(), "save_project job"); }));
    }
    std::sort(decodes.begin(), decodes.end());
    std::sort(jobs.begin(), jobs.end());
    const double decode = decodes[decodes.size() / 2];
    const double job = jobs[jobs.size() / 2];

    size_t reply = 0;
    // Building the reply is timed along with opening; its size is kept so that the figure can be
    // set against the bytes sent.
    const double open = median_seconds(5, [&] {
        auto opened = open_project_at(target);
        require(opened.ok(), "open");
        CommandReply sent = project_file_reply(std::move(opened).value());
        reply = sent.head.size() + sent.body.size();
    });

    // Rates divide decimal megabytes by seconds: 10.5 MB checked in 20 ms prints as 525 MB/s.
    std::printf("project %6.1f MB (%zu bytes)\n", mb, text.size());
    std::printf("  check, first run           %8.1f ms  %7.0f MB/s\n", first_check * 1e3, mb / first_check);
    std::printf("  check                      %8.1f ms  %7.0f MB/s\n", check * 1e3, mb / check);
    std::printf("  check, padded text         %8.1f ms  %7.0f MB/s\n", check_padded * 1e3, mb / check_padded);
    std::printf("  save_existing_project      %8.1f ms  (fastest %.1f)\n", save * 1e3, saves.front() * 1e3);
    std::printf("  plain write+fsync+rename   %8.1f ms  (fastest %.1f)\n", plain * 1e3, plains.front() * 1e3);
    std::printf("  ratio save / plain         %8.2f\n", save / plain);
    std::printf("  save_project: decode args  %8.1f ms  (%zu-byte body)\n", decode * 1e3, body.size());
    std::printf("  save_project: job          %8.1f ms\n", job * 1e3);
    std::printf("  open_recent_project + reply%8.1f ms  (reply %zu bytes)\n", open * 1e3, reply);
}

}  // namespace

// A folder given as an argument must already exist and is left in place with its files; only the
// generated one is created here and removed at the end.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path folder;
    bool made = false;
    if (argc > 1) {
        folder = argv[1];
    } else {
        folder = fs::temp_directory_path() / ("vellicor-save-bench-" + std::to_string(platform::process_id()));
        fs::create_directories(folder);
        made = true;
    }
    std::printf("save_bench in %s\n", folder.c_str());
    // What this machine charges for touching fresh memory: every new buffer
    // of a project's size pays it once (page faults), steady runs do not.
    const double touch = seconds_of([] { std::string fresh(50u << 20, 'x'); });
    std::printf("first touch of a fresh 50 MiB buffer: %.1f ms\n", touch * 1e3);
    for (size_t megabytes : {10, 50}) bench_size(folder.string(), megabytes);
    if (made) fs::remove_all(folder);
    return 0;
}
