/*
 * Runs posted work on detached threads that share one queue, with the counters and the stop flag
 * under the same mutex. A poster queues its work and wakes a thread, which takes the item under
 * the lock and runs it unlocked. A fixed pool starts its threads up front; the other kind grows
 * while work waits and shrinks when idle.
 */
#include "task_runtime.hpp"

#include <algorithm>
#include <chrono>

namespace vellicor {

ThreadPool::ThreadPool(size_t max_threads, bool fixed, int idle_seconds)
    : max_threads_(std::max<size_t>(1, max_threads)), idle_seconds_(idle_seconds), fixed_(fixed) {
    if (fixed_) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < max_threads_; ++i) start_thread();
    }
}

ThreadPool::~ThreadPool() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    // Detached threads cannot be joined, so their count is awaited instead. Queued work still runs
    // first, because run() leaves for stopping_ only when the queue is empty.
    finished_.wait(lock, [this] { return threads_ == 0; });
}

void ThreadPool::start_thread() {
    // Counted under the caller's lock, not by the new thread, so that post() and the destructor
    // see it at once.
    ++threads_;
    std::thread([this] { run(); }).detach();
}

void ThreadPool::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    // With 1 idle thread and 2 items queued, another thread starts, since the idle one can take
    // only one of them.
    if (!fixed_ && idle_ < queue_.size() && threads_ < max_threads_) start_thread();
    wake_.notify_one();
}

void ThreadPool::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            if (stopping_) break;
            ++idle_;
            bool woken;
            if (fixed_) {
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                woken = true;
            } else {
                woken = wake_.wait_for(lock, std::chrono::seconds(idle_seconds_),
                                       [this] { return stopping_ || !queue_.empty(); });
            }
            --idle_;
            // The wait tests its condition once more at the timeout, so a thread does not leave
            // while work is queued.
            if (!woken) break;  // idle too long
            continue;
        }
        auto work = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        // Work items answer their own failures; nothing may escape a thread.
        try {
            work();
        } catch (...) {
        }
        lock.lock();
    }
    --threads_;
    finished_.notify_all();
}

void TaskRuntime::spawn_thread(std::function<void()> work) {
    std::thread([work = std::move(work)] {
        try {
            work();
        } catch (...) {
        }
    }).detach();
}

// hardware_concurrency() may return 0 when the count is unknown; the pool then still gets two
// workers.
TaskRuntime::TaskRuntime()
    : workers_(std::max(2u, std::thread::hardware_concurrency()), true), blocking_(512, false) {}

}  // namespace vellicor
