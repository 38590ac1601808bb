// The task runtime: a fixed set of worker threads for command tasks, and a
// pool of blocking threads, grown on demand, for file work and dialogs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vellicor {

class ThreadPool {
public:
    // `fixed`: that many threads from the start; otherwise threads are started
    // when work waits and none is idle, up to `max_threads`, and end after
    // `idle_seconds` without work.
    ThreadPool(size_t max_threads, bool fixed, int idle_seconds = 10);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(std::function<void()> work);

private:
    void run();
    void start_thread();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<std::function<void()>> queue_;
    size_t max_threads_;
    int idle_seconds_;
    bool fixed_;
    size_t threads_ = 0;
    size_t idle_ = 0;
    bool stopping_ = false;
};

class TaskRuntime {
public:
    TaskRuntime();
    // Runs a command task on a worker thread.
    void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
    // Runs one blocking job on the blocking pool.
    void spawn_blocking(std::function<void()> job) { blocking_.post(std::move(job)); }
    // Runs long waiting work on a new thread of its own, which ends with it.
    void spawn_thread(std::function<void()> work);

private:
    ThreadPool workers_;
    ThreadPool blocking_;
};

}  // namespace vellicor
