// Runs one save_project command of the host, with its own argument decoding
// and job, outside the window: a small process that a test can start and kill
// hundreds of times while it writes a project file.
//
// usage: save_project_once <arguments-file>
//   The file holds the command's JSON arguments ({"path":..., "contents":...}).
//   Prints "saving" once the arguments are decoded and the write begins, then
//   "saved" or "failed: <text>" when the command has answered. Exit status 0
//   when the save succeeded.
#include <cstdio>
#include <string>

#include "main/dispatch.hpp"
#include "platform/files.hpp"

using namespace vellicor;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_project_once <arguments-file>\n");
        return 2;
    }
    auto body = platform::read_regular_file(argv[1]);
    if (!body) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], body.error().text().c_str());
        return 2;
    }

    const CommandPrepare prepare = find_command("save_project");
    if (!prepare) {
        std::fprintf(stderr, "no save_project command\n");
        return 2;
    }
    Invocation invocation{"save_project", std::move(body).value(), false};
    auto plan = prepare(invocation, CommandServices{});
    if (!plan) {
        std::printf("failed: %s\n", plan.failure().message.c_str());
        return 1;
    }
    if (plan->where != CommandPlan::Where::BlockingPool) {
        std::fprintf(stderr, "save_project did not plan a blocking job\n");
        return 2;
    }

    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    auto outcome = run_guarded(plan->job);
    if (!outcome) {
        std::printf("failed: %s\n", outcome.failure().message.c_str());
        return 1;
    }
    std::fputs("saved\n", stdout);
    return 0;
}
