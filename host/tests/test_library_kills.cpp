// Library edits ended by SIGKILL: after a kill at any moment every preset is
// in exactly one node file, with its old or its new contents, and the
// library can be edited on; the temporary files that killed writers leave
// go with the next listing once they are old.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "file_test_support.hpp"
#include "library/library_edit.hpp"
#include "library/library_home.hpp"
#include "library/library_paths.hpp"
#include "library/library_scan.hpp"
#include "library_test_support.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;
using namespace std::chrono_literals;

namespace {

using Files = std::map<std::string, std::string>;

LibraryEditRequest request(const std::string& action, const std::string& path,
                           std::optional<std::string> destination = std::nullopt,
                           std::optional<std::string> contents = std::nullopt) {
    LibraryEditRequest edit;
    edit.action = action;
    edit.path = path;
    edit.destination = std::move(destination);
    edit.contents = std::move(contents);
    return edit;
}

std::string outcome(const Status& status) { return status ? "ok" : status.error(); }

// The library paths of the node files that hold `id`.
std::vector<std::string> files_with_id(const Files& files, const std::string& id) {
    std::vector<std::string> paths;
    for (const auto& [path, text] : files)
        if (auto identity = read_definition_identity(text); identity && identity->id == id) paths.push_back(path);
    return paths;
}

size_t temporaries_of(const std::string& library) {
    return temporaries_in(library).size() + temporaries_in(library + "/F").size();
}

TEST(LibraryKills, AnEditKilledAfterAnyOfItsChangesOnDiskLeavesThePresetInOneFile) {
    const std::string before = node_text("n1", "One");
    const std::string after = node_text("n1", "One changed");
    struct Case {
        const char* name;
        LibraryEditRequest edit;
        std::vector<Files> states;  // what a kill may leave, the finished edit last
    };
    const Case cases[] = {
        {"move into a folder", request("move", "a.json", "F/a.json"), {{{"a.json", before}}, {{"F/a.json", before}}}},
        {"replace under a name in a folder",
         request("replace", "a.json", "F/a.json", after),
         {{{"a.json", before}}, {{"F/a.json", before}}, {{"F/a.json", after}}}},
        {"replace under a new name",
         request("replace", "a.json", "b.json", after),
         {{{"a.json", before}}, {{"b.json", before}}, {{"b.json", after}}}},
        {"replace in place", request("replace", "a.json", "a.json", after), {{{"a.json", before}}, {{"a.json", after}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int kills = 0;
        for (int changes = 1;; ++changes) {
            SCOPED_TRACE("killed after change " + std::to_string(changes));
            ASSERT_LT(changes, 100);
            LibraryHome home;
            ASSERT_EQ(outcome(library_edit(request("write", "a.json", std::nullopt, before))), "ok");
            ASSERT_EQ(outcome(library_edit(request("folder", "F"))), "ok");
            const bool killed = killed_after_change(changes, [&] { (void)library_edit(c.edit); });

            const Files files = node_files(home.library);
            EXPECT_NE(std::find(c.states.begin(), c.states.end(), files), c.states.end()) << nlohmann::json(files);
            if (!killed) {
                EXPECT_EQ(files, c.states.back());
                EXPECT_EQ(temporaries_of(home.library), 0u);
                break;
            }
            ++kills;
            // The preset can be edited on from wherever the kill left it.
            const auto paths = files_with_id(files, "n1");
            ASSERT_EQ(paths.size(), 1u) << nlohmann::json(files);
            EXPECT_EQ(outcome(library_edit(request("replace", paths[0], "c.json", node_text("n1", "Edited")))), "ok");
            EXPECT_EQ(node_files(home.library), (Files{{"c.json", node_text("n1", "Edited")}}));
        }
        EXPECT_GE(kills, 2);
    }
}

TEST(LibraryKills, FiveHundredKilledMovesAndReplacesLeaveOneFilePerPresetAndNoOldTemporaries) {
    LibraryHome home;
    ASSERT_EQ(outcome(library_edit(request("write", "a.json", std::nullopt, node_text("n1", "Churned")))), "ok");
    ASSERT_EQ(outcome(library_edit(request("folder", "F"))), "ok");
    ASSERT_EQ(outcome(library_edit(request("write", "F/b.json", std::nullopt, node_text("n2", "Bystander")))), "ok");

    // Moves and replaces of one preset back and forth between the top and F,
    // until the process is killed; a refused edit ends it early.
    const auto churn = [&] {
        for (int i = 0;; ++i) {
            const bool at_top = fs::exists(home.library + "/a.json");
            const std::string here = at_top ? "a.json" : "F/a.json";
            const std::string there = at_top ? "F/a.json" : "a.json";
            const std::string text = node_text("n1", "Churned " + std::to_string(i));
            LibraryEditRequest edit = i % 3 == 0   ? request("move", here, there)
                                      : i % 3 == 1 ? request("replace", here, there, text)
                                                   : request("replace", here, here, text);
            if (!library_edit(edit)) return;
        }
    };

    constexpr int kKills = 500;
    int ended_early = 0, duplicates = 0, lost = 0, torn = 0, kills_leaving_temporaries = 0;
    for (int i = 0; i < kKills; ++i) {
        const size_t temporaries_before = temporaries_of(home.library);
        if (!killed_after(300us + std::chrono::microseconds(static_cast<long>(spread(i) * 12000)), churn))
            ++ended_early;
        const Files files = node_files(home.library);
        const size_t holders = files_with_id(files, "n1").size();
        duplicates += holders > 1;
        lost += holders == 0;
        for (const auto& [path, text] : files) torn += !read_definition_identity(text);
        kills_leaving_temporaries += temporaries_of(home.library) > temporaries_before;
        ASSERT_EQ(files_with_id(files, "n2"), std::vector<std::string>{"F/b.json"});
    }
    const size_t left = temporaries_of(home.library);
    std::printf("%d kills: %d left two files with one id, %d lost the preset, %d torn files, "
                "%d left a temporary file (%zu in all)\n",
                kKills, duplicates, lost, torn, kills_leaving_temporaries, left);
    EXPECT_EQ(ended_early, 0);
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(torn, 0);

    // A listing keeps the fresh ones (a writer might be busy with them) and
    // removes every one that is older than the limit.
    const auto library = open_library_folder();
    ASSERT_TRUE(library);
    ASSERT_TRUE(scan_library(*library));
    EXPECT_EQ(temporaries_of(home.library), left);
    for (const std::string folder : {home.library, home.library + "/F"})
        for (const auto& name : temporaries_in(folder)) make_older(folder + "/" + name, 11 * 60);
    ASSERT_TRUE(scan_library(*library));
    const size_t after_scan = temporaries_of(home.library);
    std::printf("temporary files left after a listing: %zu\n", after_scan);
    EXPECT_EQ(after_scan, 0u);
}

}  // namespace
