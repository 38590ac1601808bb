/*
 * Drives the put, list and remove commands for telemetry events against a temporary data folder,
 * then looks at the files on disk to confirm what each did. A test builds a Queue first, because
 * the commands find their folder through the environment variables it sets. Every command outcome
 * is flattened to one string, so success and failure are compared in the same way. The kill test
 * also writes from a process that is cut off at varying moments and checks what remains.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "file_test_support.hpp"
#include "library_test_support.hpp"
#include "telemetry/telemetry_commands.hpp"
#include "telemetry/telemetry_queue.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

// The ids ascend in string order, which the comparison with sorted file names relies on.
const std::string kId1 = "0b9f1c2e-8d4a-4c6b-9e2f-1a2b3c4d5e6f";
const std::string kId2 = "1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f";
const std::string kId3 = "2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f6a";

// A local data folder of its own, with no LOCALAPPDATA override.
struct Queue {
    // Members are initialised from top to bottom, so root has to stay first: the variables and the
    // folder path are built from it.
    TempFolder root;
    ScopedVariable data{"XDG_DATA_HOME", root / "data"};
    ScopedVariable profile{"HOME", root / "profile"};
    ScopedVariable local_app_data{"LOCALAPPDATA", std::nullopt};
    std::string folder = root / "data/com.vellicor.editor/telemetry/desktop/events";
};

// A command can fail while its arguments are prepared or later in its job. Both failures come back
// as the same type, so callers need not know which stage refused.
CommandOutcome run(CommandPrepare prepare, const std::string& name, const std::string& body) {
    auto plan = prepare(Invocation{name, body, false}, CommandServices{});
    if (!plan) return plan.failure();
    return plan->job();
}

std::string answer(CommandOutcome outcome) { return outcome ? outcome->body : "error: " + outcome.error(); }

// Takes any JSON value, not just an object, so that malformed events can be sent through the real
// command.
std::string put(const json& event) {
    return answer(run(prepare_telemetry_put, "telemetry_put", json{{"event", event}}.dump()));
}
std::string list() { return answer(run(prepare_telemetry_list, "telemetry_list", "{}")); }
std::string remove(const json& ids) {
    return answer(run(prepare_telemetry_remove, "telemetry_remove", json{{"ids", ids}}.dump()));
}

// Members of extra replace whole top-level members and are not merged into them: passing
// attributes with only a pad drops the default count.
json event(const std::string& id, json extra = json::object()) {
    json value{{"schema_version", 1}, {"event_id", id}, {"source", "desktop"}, {"name", "app.active"},
               {"attributes", {{"count", 1}}}};
    value.update(extra);
    return value;
}

TEST(TelemetryQueue, PutRefusesEventsThatAreNotDesktopEventsAndCreatesNothing) {
    Queue queue;
    // The capital-letter id is kId1 with nothing but its case changed, so that row fails on case
    // alone.
    const json refused[] = {
        event(kId1, {{"source", "web"}}),
        event(kId1.substr(1)),                 // 35 characters
        event(kId1 + "0"),                     // 37 characters
        event("0B9F1C2E-8D4A-4C6B-9E2F-1A2B3C4D5E6F"),
        event("../../../../../../../tmp/x-aaaaaaaaaaaaaa"),
        event(kId1, {{"source", nullptr}}),
        event(kId1, {{"event_id", 5}}),
        json::array({event(kId1)}),
        "text",
        nullptr,
    };
    for (const auto& value : refused) EXPECT_EQ(put(value), "error: Invalid desktop telemetry event") << value.dump();
    // Refusal has to come before any folder is made: even the top of the data path must be absent.
    EXPECT_EQ(queue.root.names(), std::vector<std::string>{});
    EXPECT_EQ(list(), "[]");
}

TEST(TelemetryQueue, PutWritesCompactSortedJsonAndReplacesTheSameId) {
    Queue queue;
    // Keys go in unsorted at both levels and come out sorted, so b, a inside zeta becomes a, b.
    // The accented letter stays as UTF-8 and is not escaped.
    ASSERT_EQ(put(json::parse(R"({"source":"desktop","event_id":")" + kId1 +
                              R"(","name":"app.start","zeta":{"b":2,"a":"é"},"attributes":{"os":"linux","count":1}})")),
              "null");
    EXPECT_EQ(read_file(queue.folder + "/" + kId1 + ".json"),
              R"({"attributes":{"count":1,"os":"linux"},"event_id":")" + kId1 +
                  R"(","name":"app.start","source":"desktop","zeta":{"a":"é","b":2}})");

    ASSERT_EQ(put(event(kId1, {{"name", "error"}})), "null");
    EXPECT_EQ(json::parse(read_file(queue.folder + "/" + kId1 + ".json"))["name"], "error");
    // With exactly one entry, and that one the event's file, the second put has replaced the first
    // and left no temporary file beside it.
    EXPECT_EQ(fs::directory_iterator(queue.folder)->path().filename().string(), kId1 + ".json");
    EXPECT_EQ(std::distance(fs::directory_iterator(queue.folder), fs::directory_iterator()), 1);
}

TEST(TelemetryQueue, AFailedWriteLeavesNoTemporaryFileAndKeepsWhatWasThere) {
    Queue queue;
    ASSERT_EQ(put(event(kId2)), "null");
    // A directory cannot be replaced by a file, so occupying the event's name with one makes the
    // put fail with EISDIR, which is 21 on Linux.
    ASSERT_EQ(::mkdir((queue.folder + "/" + kId1 + ".json").c_str(), 0700), 0);
    EXPECT_EQ(put(event(kId1)), "error: Is a directory (os error 21)");
    EXPECT_EQ((std::vector<std::string>{fs::path(queue.folder + "/" + kId1 + ".json").filename().string(),
                                        fs::path(queue.folder + "/" + kId2 + ".json").filename().string()}),
              [&] {
                  // Directory iteration has no defined order, hence the sort before comparing. A
                  // leftover temporary file would show up as a third name.
                  std::vector<std::string> names;
                  for (const auto& entry : fs::directory_iterator(queue.folder)) names.push_back(entry.path().filename().string());
                  std::sort(names.begin(), names.end());
                  return names;
              }());
}

TEST(TelemetryQueue, ListSkipsEverythingButWholeDesktopEventsNamedByTheirId) {
    Queue queue;
    ASSERT_EQ(put(event(kId1)), "null");
    // Taken from disk so that the listing can be compared byte for byte with the stored text.
    const std::string good = read_file(queue.folder + "/" + kId1 + ".json");
    struct Case {
        std::string name;
        std::string contents;
    };
    // Each row spoils one thing. In the last three the contents agree with the id in the name, so
    // only the capitals, the extension's case or the missing extension can exclude them.
    const Case skipped[] = {
        {kId2 + ".json", "\xEF\xBB\xBF" + event(kId2).dump()},             // byte-order mark
        {kId2 + ".json", event(kId3).dump()},                               // names another id
        {kId2 + ".json", event(kId2, {{"source", "web"}}).dump()},
        {kId2 + ".json", "{\"event_id\":"},                                 // broken
        {kId2 + ".json", event(kId2).dump() + " x"},
        {"0C9F1C2E-8D4A-4C6B-9E2F-1A2B3C4D5E6F.json", event("0C9F1C2E-8D4A-4C6B-9E2F-1A2B3C4D5E6F").dump()},
        {kId2 + ".JSON", event(kId2).dump()},
        {kId2, event(kId2).dump()},
    };
    // Rows are tried one at a time and removed again, since most share the name of kId2 and would
    // overwrite each other.
    for (const auto& c : skipped) {
        write_file(queue.folder + "/" + c.name, c.contents);
        EXPECT_EQ(list(), "[" + good + "]") << c.name << " holding " << c.contents;
        fs::remove(queue.folder + "/" + c.name);
    }

    // A folder, a link, a FIFO and a socket with an event's name: skipped at
    // once, never waited on, never removed.
    ASSERT_EQ(::mkdir((queue.folder + "/" + kId2 + ".json").c_str(), 0700), 0);
    // The link's target is a valid event for the id in the link's name, so a listing that followed
    // links would return it.
    write_file(queue.root / "elsewhere.json", event(kId3).dump());
    ASSERT_EQ(::symlink((queue.root / "elsewhere.json").c_str(), (queue.folder + "/" + kId3 + ".json").c_str()), 0);
    // An ordinary open of a FIFO for reading blocks until a writer appears, so a listing that
    // tried it would hang here.
    const std::string fifo = queue.folder + "/3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a7b.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A socket path this long does not fit sockaddr_un: bind by a name
    // relative to the queue folder.
    const std::string socket_name = "4f5a6b7c-8d9e-4fa1-8b2c-3d4e5f6a7b8c.json";
    const fs::path before = fs::current_path();
    fs::current_path(queue.folder);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_name.c_str());
    const int bound = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // The working directory belongs to the whole process, so it is restored before the ASSERT,
    // which could leave the test early.
    fs::current_path(before);
    ASSERT_EQ(bound, 0);
    EXPECT_EQ(list(), "[" + good + "]");
    ::close(sock);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(TelemetryQueue, ListOfAFolderNeverCreatedIsEmptyAndRemoveThereSucceeds) {
    Queue queue;
    EXPECT_EQ(list(), "[]");
    // A missing file counts as already removed, and that holds when the whole folder is missing;
    // neither command may create it.
    EXPECT_EQ(remove(json::array({kId1, kId2})), "null");
    EXPECT_EQ(queue.root.names(), std::vector<std::string>{});
}

TEST(TelemetryQueue, RemoveSkipsBadIdsAndMissingFiles) {
    Queue queue;
    ASSERT_EQ(put(event(kId1)), "null");
    ASSERT_EQ(put(event(kId2)), "null");
    // Sits one level above the events folder, exactly where "../bad" plus ".json" would lead if
    // that id were used as a path.
    write_file(queue.root / "data/com.vellicor.editor/telemetry/desktop/bad.json", "keep");
    // The bad ids come first, so the removal of kId1 shows that skipping them does not end the
    // loop.
    EXPECT_EQ(remove(json::array({"bad", "../bad", kId1, kId3})), "null");
    EXPECT_FALSE(fs::exists(queue.folder + "/" + kId1 + ".json"));
    EXPECT_TRUE(fs::exists(queue.folder + "/" + kId2 + ".json"));
    EXPECT_TRUE(fs::exists(queue.root / "data/com.vellicor.editor/telemetry/desktop/bad.json"));
    EXPECT_EQ(json::parse(list()), json::array({event(kId2)}));
}

TEST(TelemetryQueue, RemoveStopsAtTheFirstFailureOtherThanAMissingFile) {
    Queue queue;
    ASSERT_EQ(put(event(kId1)), "null");
    ASSERT_EQ(put(event(kId3)), "null");
    // The directory stands for the middle id: kId1 is already gone when the failure comes and is
    // not restored, while kId3 is never reached.
    ASSERT_EQ(::mkdir((queue.folder + "/" + kId2 + ".json").c_str(), 0700), 0);
    EXPECT_EQ(remove(json::array({kId1, kId2, kId3})), "error: Is a directory (os error 21)");
    EXPECT_FALSE(fs::exists(queue.folder + "/" + kId1 + ".json"));
    EXPECT_TRUE(fs::exists(queue.folder + "/" + kId3 + ".json"));
}

TEST(TelemetryQueue, TheFolderFollowsAnAbsoluteLocalAppDataOnly) {
    Queue queue;
    {
        // Each override lives in its own block, so it has ended before the next one is set.
        ScopedVariable relative{"LOCALAPPDATA", "relative/folder"};
        EXPECT_EQ(*telemetry_events_dir(), queue.folder);
    }
    {
        ScopedVariable absolute{"LOCALAPPDATA", queue.root / "appdata"};
        EXPECT_EQ(*telemetry_events_dir(), queue.root / "appdata/com.vellicor.editor/telemetry/desktop/events");
        ASSERT_EQ(put(event(kId1)), "null");
        EXPECT_TRUE(fs::exists(queue.root / ("appdata/com.vellicor.editor/telemetry/desktop/events/" + kId1 + ".json")));
    }
    {
        // With LOCALAPPDATA unset again, a relative XDG_DATA_HOME is passed over as well and the
        // path falls back to .local/share under HOME.
        ScopedVariable data{"XDG_DATA_HOME", "not/absolute"};
        EXPECT_EQ(*telemetry_events_dir(), queue.root / "profile/.local/share/com.vellicor.editor/telemetry/desktop/events");
    }
}

TEST(TelemetryQueue, ListRemovesTheWritersOldTemporariesAndNothingElse) {
    Queue queue;
    ASSERT_EQ(put(event(kId1)), "null");
    const auto planted = plant_temporaries(queue.folder);
    EXPECT_EQ(json::parse(list()), json::array({event(kId1)}));
    // symlink_status looks at the name itself, so a link whose target is missing still counts as
    // present.
    for (const auto& name : planted.stale) EXPECT_FALSE(fs::exists(fs::symlink_status(queue.folder + "/" + name))) << name;
    for (const auto& name : planted.kept) EXPECT_TRUE(fs::exists(fs::symlink_status(queue.folder + "/" + name))) << name;
}

TEST(TelemetryQueue, FiveHundredKilledWritesLeaveWholeEventsAndNoOldTemporaries) {
    Queue queue;
    const std::string ids[] = {kId1, kId2, kId3};
    // Events written one after another until the process is killed; each
    // event is large enough for a kill to land inside its writing.
    const auto writing = [&] {
        // The ids rotate, so from the fourth write on each put replaces an existing file. The loop
        // returns only when a put fails.
        for (int i = 0;; ++i) {
            const std::string id = ids[i % 3];
            if (!put_event(queue.folder, event(id, {{"attributes", {{"count", i}, {"pad", std::string(16 << 10, 'x')}}}})))
                return;
        }
    };
    // Creates the folder up front: the first kill may land before the writer has made it, and
    // iterating a missing folder throws.
    ASSERT_EQ(put(event(kId1)), "null");
    constexpr int kKills = 500;
    int ended_early = 0, unlisted = 0;
    for (int i = 0; i < kKills; ++i) {
        // The delay varies by round so that kills land at different points of a write: a spread of
        // 0.5 gives 6300 microseconds.
        if (!killed_after(std::chrono::microseconds(300 + static_cast<long>(spread(i) * 12000)), writing)) ++ended_early;
        // Every queue file is a whole event that the listing returns.
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(queue.folder))
            files += entry.path().extension() == ".json";
        // The listing leaves out anything that is not a whole event, so a torn file makes its
        // count smaller than the number of files. Each such round adds one.
        unlisted += json::parse(list()).size() != files;
    }
    const size_t left = temporaries_in(queue.folder).size();
    // Back-dated by 660 seconds so that the next listing treats them as old; they are counted
    // first, as that listing deletes them.
    for (const auto& name : temporaries_in(queue.folder)) make_older(queue.folder + "/" + name, 11 * 60);
    (void)list();
    const size_t after_list = temporaries_in(queue.folder).size();
    std::printf("%d kills: %d left a queue file that is not a whole event; %zu temporary files, %zu after a listing\n",
                kKills, unlisted, left, after_list);
    // A round that ended by itself means a put failed before the kill, so it would prove nothing
    // about interrupted writes.
    EXPECT_EQ(ended_early, 0);
    EXPECT_EQ(unlisted, 0);
    EXPECT_EQ(after_list, 0u);
}

TEST(TelemetryQueue, ArgumentsAreCheckedByKey) {
    Queue queue;
    EXPECT_EQ(answer(run(prepare_telemetry_put, "telemetry_put", "{}")),
              "error: invalid args `event` for command `telemetry_put`: command telemetry_put missing required key event");
    // A number among the ids refuses the whole call, unlike a malformed string, which is skipped.
    // Only the start of the message is compared.
    auto ids = answer(run(prepare_telemetry_remove, "telemetry_remove", R"({"ids":["a",2]})"));
    EXPECT_EQ(ids.rfind("error: invalid args `ids` for command `telemetry_remove`: ", 0), 0u) << ids;
}

}  // namespace
