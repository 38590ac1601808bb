// The desktop shell as the host sees it: one window with the web view that
// shows the embedded page, the page's command channel, native dialogs and the
// event loop. Nothing here names the toolkit underneath.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "main/app_config.hpp"
#include "main/command.hpp"
#include "main/dialogs.hpp"
#include "main/reply.hpp"

namespace vellicor::platform {

struct ShellHooks {
    // Every own command of the page (a name without "plugin:"); false when the
    // name is unknown. Called on the main thread.
    std::function<bool(Invocation, ReplyHandle)> dispatch;
    // The most bytes that the body of an own command may hold, or nullopt
    // when the page has no command of that name; asked before the body is
    // read. Called on the main thread.
    std::function<std::optional<size_t>(std::string_view name)> body_limit;
    // The exit event, after the event loop has ended. Called on the main thread.
    std::function<void()> on_exit;
    // Test builds only: the page's console messages, its policy violations
    // among them, are written to standard output for the tests to read.
    bool page_console_to_stdout = false;
};

// Native open and save dialogs, modal to the window once the shell has one.
class NativeDialogs : public DialogProvider {
public:
    virtual ~NativeDialogs() = default;
};

std::unique_ptr<NativeDialogs> make_native_dialogs();

// Connects to the display. Fails with the reason when there is none.
Status init_toolkit(int& argc, char**& argv);

// Opens the window from the context and runs the event loop; never returns.
// The process ends with status 0 after the exit hook, or 101 when the window
// cannot be created.
[[noreturn]] void run_shell(const AppContext& context, NativeDialogs& dialogs, ShellHooks hooks);

}  // namespace vellicor::platform
