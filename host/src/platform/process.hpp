// Process-level services: threads with a chosen stack size, the process's
// environment, leaving the process.
#pragma once

#include <functional>

#include "main/result.hpp"

namespace vellicor::platform {

// Runs `work` on a new thread with the given stack size and waits for it.
// Fails with the system's error text when the thread cannot be created.
Status run_on_thread_with_stack(size_t stack_bytes, std::function<void()> work);

// Removes a variable from the process's environment (and so from every
// program it starts). Only while no other thread runs.
void remove_environment_variable(const char* name);

// Ends the process at once with the status, without running static destructors.
[[noreturn]] void exit_process(int status);

}  // namespace vellicor::platform
