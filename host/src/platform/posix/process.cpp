#include "platform/process.hpp"

#include "platform/files.hpp"

#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace vellicor::platform {

namespace {

void* thread_main(void* arg) {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
}

std::string error_text(int code) { return OsError::system(code).text(); }

}  // namespace

Status run_on_thread_with_stack(size_t stack_bytes, std::function<void()> work) {
    pthread_attr_t attributes;
    if (int code = pthread_attr_init(&attributes)) return fail(error_text(code));
    int code = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    if (code == 0) code = pthread_create(&thread, &attributes, thread_main, &work);
    pthread_attr_destroy(&attributes);
    if (code) return fail(error_text(code));
    pthread_join(thread, nullptr);
    return done();
}

void remove_environment_variable(const char* name) { ::unsetenv(name); }

void exit_process(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace vellicor::platform
