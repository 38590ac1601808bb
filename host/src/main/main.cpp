// The process entry: start-up, the event loop and the exit hook.

#include <cstdio>
#include <exception>
#include <optional>

#include "automation/automation.hpp"
#include "main/app_config.hpp"
#include "main/dialog_folders.hpp"
#include "main/dispatch.hpp"
#include "network/service_request.hpp"
#include "platform/links.hpp"
#include "platform/process.hpp"
#include "platform/shell.hpp"

namespace vellicor {

namespace {

// The host's one shared state, written before the loop starts, read after.
struct SharedState {
    // Filled from the command line in run_application; the dispatcher gets a pointer to it and the
    // exit hook removes its ready file, so both act on one object.
    AutomationDirectory automation;
};

constexpr size_t kContextThreadStack = 8 * 1024 * 1024;

void on_run_event(const SharedState& state) { state.automation.remove_ready_file(); }

[[noreturn]] void stop(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    platform::exit_process(101);
}

// The long-lived objects are function-local statics, which lets the captureless lambdas below use
// them and keeps them alive after this frame.
[[noreturn]] void run_application(int argc, char** argv) {
    // Before the toolkit sees the arguments: it removes the ones it knows.
    static SharedState state{automation_directory_from_args(argc, argv)};
    init_network();  // before any other thread starts

    static std::unique_ptr<platform::NativeDialogs> dialogs = platform::make_native_dialogs();
    static DialogFolders dialog_folders(*dialogs);
    static std::unique_ptr<LinkLauncher> links = platform::make_default_link_launcher();
    static TaskRuntime runtime;
    // Holds plain pointers to the automation state, the dialog folders and the link launcher, so
    // those are built first; statics are destroyed in reverse order, so they also outlast it.
    static CommandDispatcher dispatcher(runtime, CommandServices{&state.automation, &dialog_folders, links.get()});

    // Optional because the value is constructed inside the lambda on the other thread and
    // dereferenced on this one; the call below must therefore not return before the lambda has
    // finished.
    static std::optional<AppContext> context;
    Status built = platform::run_on_thread_with_stack(kContextThreadStack, [] {
        try {
            context.emplace(build_app_context(embedded_asset_table()));
        } catch (const std::exception& error) {
            // Ends the process from inside the lambda, because an exception that leaves a thread's
            // entry function calls std::terminate and this message would be lost.
            stop(std::string("failed to create the application context: ") + error.what());
        }
    });
    // Covers a failure of the thread itself; a failed build has already stopped the process in the
    // catch above.
    if (!built) stop("unable to create thread with 8MiB stack: " + built.error());

    Status toolkit = platform::init_toolkit(argc, argv);
    if (!toolkit) stop("could not build the Vellicor application: " + toolkit.error());

    platform::ShellHooks hooks;
    hooks.dispatch = [](Invocation invocation, ReplyHandle reply) {
        return dispatcher.dispatch_command(std::move(invocation), std::move(reply));
    };
    hooks.body_limit = [](std::string_view name) { return command_body_limit(name); };
    hooks.on_exit = [] { on_run_event(state); };
#ifdef VELLICOR_PAGE_CONSOLE_TO_STDOUT
    hooks.page_console_to_stdout = true;
#endif
    platform::run_shell(*context, *dialogs, std::move(hooks));
}

}  // namespace

}  // namespace vellicor

int main(int argc, char** argv) { vellicor::run_application(argc, argv); }
