/*
 * Parks more threads than the machine has cores on one condition variable, then hands a job to the
 * runtime and expects it to finish while they still wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "main/task_runtime.hpp"

using namespace vellicor;

// Work on threads of its own may all wait at once, far more of them than there
// are command workers, and the workers stay free meanwhile.
TEST(TaskRuntime, OwnThreadsDoNotTakeTheWorkers) {
    TaskRuntime runtime;
    // The core count may be reported as 0, so at least 2 is assumed: 0 gives 6 threads, 8 gives
    // 12.
    const int waiting = static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) + 4;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int finished = 0;
    bool release = false;
    bool worker_ran = false;
    for (int i = 0; i < waiting; ++i) {
        runtime.spawn_thread([&] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            ++finished;
            changed.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return started == waiting; }))
        << started << " of " << waiting << " started";
    lock.unlock();
    runtime.spawn([&] {
        std::lock_guard guard(mutex);
        worker_ran = true;
        changed.notify_all();
    });
    lock.lock();
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return worker_ran; }));
    // The checks above are EXPECT, not ASSERT, so a failed one still gets here; without the
    // release the parked threads would wait forever.
    release = true;
    changed.notify_all();
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return finished == waiting; }));
}
