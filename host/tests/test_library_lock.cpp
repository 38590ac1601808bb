/*
 * Pits separate processes and threads against each other for the library's lock and checks who
 * gets to write. Helper processes report through one line of output: "locked" once a holder has
 * the lock, or an edit's result once it is done. Waiting is observed as silence for a few hundred
 * milliseconds, and progress as a line within two seconds. Closing a helper's input ends a holder,
 * or starts an edit launched with --when-released.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "file_test_support.hpp"
#include "library/library_edit.hpp"
#include "library/library_home.hpp"
#include "library/library_lock.hpp"
#include "library_test_support.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;
using namespace std::chrono_literals;

namespace {

// Starts a process that holds the library's lock until its input closes.
std::unique_ptr<ToolProcess> hold_lock() {
    // Reading the line blocks until the lock is really taken, so a contender started after this
    // returns is sure to find it held.
    auto holder = std::make_unique<ToolProcess>(std::vector<std::string>{"hold-lock"});
    EXPECT_EQ(holder->read_line(), "locked");
    return holder;
}

struct Release {
    const char* name;
    void (*release)(ToolProcess&);
};

TEST(LibraryLock, AnEditWaitsWhileAnotherProcessHoldsTheLock) {
    // The killed holder gets no chance to clean up, so the lock has to end with the process
    // itself.
    const Release releases[] = {
        {"holder exits", [](ToolProcess& holder) { holder.close_input(); }},
        {"holder is killed", [](ToolProcess& holder) { holder.kill(); }},
    };
    for (const auto& release : releases) {
        SCOPED_TRACE(release.name);
        LibraryHome home;
        auto holder = hold_lock();
        ToolProcess writer({"edit", edit_request("write", "a.json", node_text("n1", "One"))});
        // Silence alone would not show that the writer is held back before touching the disk,
        // hence the check for the file as well.
        EXPECT_FALSE(writer.has_output_within(500));
        EXPECT_FALSE(fs::exists(home.library + "/a.json"));
        release.release(*holder);
        ASSERT_TRUE(writer.has_output_within(2000));
        EXPECT_EQ(writer.read_line(), "ok");
        EXPECT_EQ(writer.wait(), 0);
        EXPECT_EQ(read_file(home.library + "/a.json"), node_text("n1", "One"));
    }
}

TEST(LibraryLock, AProcessStartedWhileTheLockIsHeldDoesNotKeepIt) {
    LibraryHome home;
    auto library = open_library_folder();
    ASSERT_TRUE(library);
    std::unique_ptr<ToolProcess> bystander;
    {
        auto lock = lock_library(*library);
        ASSERT_TRUE(lock);
        // Started while the lock is held and kept alive by its open input, this process outlives
        // the lock object. If it had inherited the lock, the writer below would stay silent past
        // its two seconds.
        bystander = std::make_unique<ToolProcess>(std::vector<std::string>{
            "edit", edit_request("write", "b.json", node_text("n2", "Two")), "--when-released"});
    }
    ToolProcess writer({"edit", edit_request("write", "a.json", node_text("n1", "One"))});
    ASSERT_TRUE(writer.has_output_within(2000));
    EXPECT_EQ(writer.read_line(), "ok");
    bystander->close_input();
    EXPECT_EQ(bystander->read_line(), "ok");
}

TEST(LibraryLock, ThreadsOfOneProcessExcludeEachOther) {
    LibraryHome home;
    auto library = open_library_folder();
    ASSERT_TRUE(library);
    auto first = lock_library(*library);
    ASSERT_TRUE(first);
    // Atomic because this thread reads it while the second may be writing it.
    std::atomic<bool> taken{false};
    std::thread second([&] {
        auto lock = lock_library(*library);
        taken = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(taken.load());
    { auto released = std::move(first); }
    // The block above moved the lock into a local that has already ended, which releases it. If
    // first still owned it, join() would never return.
    second.join();
    EXPECT_TRUE(taken.load());
}

TEST(LibraryLock, AnEditorThatLockedAReplacedLockFileWaitsForTheNewOnesHolder) {
    LibraryHome home;
    auto first = hold_lock();
    // This editor opens the lock file and waits for it.
    ToolProcess writer({"edit", edit_request("write", "a.json", node_text("n1", "One"))});
    // The pause also gives the writer time to open the present lock file before it is replaced.
    EXPECT_FALSE(writer.has_output_within(300));

    // Meanwhile the lock file is replaced, and another editor locks the new one.
    const std::string lock = home.library + "/.library.lock";
    write_file(home.library + "/replacement", "");
    // The rename puts a different file under the name, while the first holder keeps its lock on
    // the old one. That is why the second hold_lock() can succeed with the first still running.
    fs::rename(home.library + "/replacement", lock);
    auto second = hold_lock();

    // Once the first holder ends, the waiting editor holds a lock on a file
    // that no longer has the name: it must wait for the second holder.
    first->close_input();
    EXPECT_FALSE(writer.has_output_within(500));
    EXPECT_FALSE(fs::exists(home.library + "/a.json"));
    second->close_input();
    ASSERT_TRUE(writer.has_output_within(2000));
    EXPECT_EQ(writer.read_line(), "ok");
    EXPECT_EQ(read_file(lock), "");
}

TEST(LibraryLock, EightEditorsRacingForOneIdOrTitleLetExactlyOneWin) {
    for (int round = 0; round < 20; ++round) {
        const bool same_id = round % 2 == 0;
        SCOPED_TRACE(std::to_string(round));
        LibraryHome home;
        ASSERT_TRUE(open_library_folder());
        std::vector<std::unique_ptr<ToolProcess>> writers;
        for (int i = 1; i <= 8; ++i) {
            // Even rounds share the id and vary the title, odd rounds the reverse. File names
            // x1.json to x8.json always differ, so a refusal cannot come from the path.
            std::string text = same_id ? node_text("same", "Title " + std::to_string(i))
                                       : node_text("id-" + std::to_string(i), "Same Title");
            writers.push_back(std::make_unique<ToolProcess>(std::vector<std::string>{
                "edit", edit_request("write", "x" + std::to_string(i) + ".json", text), "--when-released"}));
        }
        // The writers are all started before the first input closes, which brings their edits
        // close together. Checking for a duplicate and writing must happen under one lock, or two
        // could both find the id free.
        for (auto& writer : writers) writer->close_input();
        int succeeded = 0, refused = 0;
        for (auto& writer : writers) {
            std::string line = writer->read_line();
            if (line == "ok") ++succeeded;
            else if (line == (same_id ? kIdTaken : kTitleTaken)) ++refused;
            else ADD_FAILURE() << line;
            writer->wait();
        }
        EXPECT_EQ(succeeded, 1);
        EXPECT_EQ(refused, 7);
        size_t files = 0;
        // Names with a leading dot are skipped because the lock file lives in the library folder
        // too.
        for (const auto& entry : fs::directory_iterator(home.library))
            if (entry.path().filename().string()[0] != '.') ++files;
        EXPECT_EQ(files, 1u);
    }
}

}  // namespace
