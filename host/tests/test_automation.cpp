/*
 * Checks the exchange of requests through an automation folder, from the command line option that
 * names it to the replies left in it. A request file is claimed by renaming it from .request.json
 * to .processing.json, its text is handed on as a plan, and finishing it leaves a .response.json
 * in place of the claimed file. The tests work at three levels: on the folder functions directly,
 * on the prepare functions through run, and on the real dispatcher through dispatched. Cases that
 * change the working directory or make a folder read-only run in a child process, so the other
 * tests keep their surroundings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "automation/automation.hpp"
#include "file_test_support.hpp"
#include "main/dispatch.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

// Requests are claimed in byte order of their ids, and these three fix that order: "0" (0x30)
// comes before "A" (0x41), which comes before "a" (0x61).
const std::string kIdDigit = "0a1b2c3d-0000-4000-8000-000000000001";
const std::string kIdUpper = "AAAAAAAA-0000-4000-8000-000000000002";
const std::string kIdLower = "aaaaaaaa-0000-4000-8000-000000000003";

// Takes the arguments by value because argv needs writable characters. As in main, a null pointer
// ends the array and is not counted. The pointers stay valid because the strings are not changed
// after they are collected.
AutomationDirectory from_args(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return automation_directory_from_args(static_cast<int>(arguments.size()), argv.data());
}

// Folds the optional folder into one text, so that a table can expect either a path or "off".
std::string folder_or_off(const AutomationDirectory& directory) {
    return directory.folder() ? *directory.folder() : "off";
}

// `text` is the reply's body when `ok` is true and the error message otherwise. `blocking` tells
// whether the plan asked for the blocking pool; it stays false when the prepare step itself
// refused.
struct Outcome {
    bool ok = false;
    bool blocking = false;
    std::string text;
};

// Takes a command through both of its steps without a dispatcher: prepare checks the arguments and
// gives a plan, which holds either a job or a finished answer. The job runs right here on the
// test's thread, so no waiting is needed. The invocation's name is left empty, so a command name
// in an error text comes from the prepare function itself.
Outcome run(CommandPrepare prepare, const std::string& body, const AutomationDirectory* directory) {
    CommandServices services;
    services.automation = directory;
    auto plan = prepare(Invocation{"", body, false}, services);
    if (!plan) return {false, false, plan.error()};
    const bool blocking = plan->where == CommandPlan::Where::BlockingPool;
    // `now` is dereferenced just for a plan that is not meant for the pool; otherwise the job
    // produces the outcome.
    auto outcome = blocking ? plan->job() : std::move(*plan->now);
    if (!outcome) return {false, blocking, outcome.error()};
    return {true, blocking, outcome->body};
}

// Sorted because a directory iterator gives no fixed order. Names beginning with "." are included,
// so a leftover temporary file would show.
std::vector<std::string> fs_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Puts both parts in as they are: `result` must already be JSON text, and `id` must need no
// escaping.
std::string finish_body(const std::string& id, const std::string& result) {
    return R"({"requestId":")" + id + R"(","result":)" + result + "}";
}

}  // namespace

// The option must be spelled exactly and have its folder as the next argument; the first one found
// decides. In "--automation --automation dir" the second word is taken as the folder's name, no
// such folder exists, and the search does not go on to dir.
TEST(AutomationArgs, OptionAndFolder) {
    TempFolder root;
    // Links and ".." are resolved, so the cases expect this path back whichever way it was
    // written.
    const std::string dir = root / "auto";
    const std::string other = root / "other";
    ::mkdir(dir.c_str(), 0700);
    ::mkdir(other.c_str(), 0700);
    ::symlink(dir.c_str(), (root / "link").c_str());
    write_file(root / "file", "");
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"vellicor", "--automation", dir}, dir},
        {{"vellicor", "--other", "x", "--automation", dir, "--automation", other}, dir},
        {{"vellicor", "--automation", root / "link"}, dir},
        {{"vellicor", "--automation", dir + "/../auto/."}, dir},
        {{"vellicor", "--automation=" + dir}, "off"},
        {{"vellicor", "--Automation", dir}, "off"},
        {{"vellicor", " --automation", dir}, "off"},
        {{"vellicor", dir, "--automation"}, "off"},
        {{"vellicor", "--automation", "--automation", dir}, "off"},
        {{"vellicor", "--automation", root / "missing"}, "off"},
        {{"vellicor", "--automation", root / "file"}, "off"},
        {{"vellicor", "--automation", ""}, "off"},
        {{"--automation", dir}, "off"},  // the program's own name is never the option
        {{"vellicor"}, "off"},
    };
    for (const auto& c : cases) EXPECT_EQ(folder_or_off(from_args(c.args)), c.expected) << c.args.back();
}

// A folder name that begins with a dash is still taken as the option's value, and a relative name
// comes back as a full path.
TEST(AutomationArgs, RelativeFolderAndDashName) {
    TempFolder root;
    ::mkdir((root / "-dash").c_str(), 0700);
    std::string why;
    // The working directory belongs to the whole process, so it is changed in a child. The first
    // function prepares the child and the second gives the text to compare.
    auto out = run_in_child([&](std::string&) { return ::chdir(root.path().c_str()) == 0; },
                            [] {
                                return folder_or_off(from_args({"vellicor", "--automation", "-dash"})) + "|" +
                                       folder_or_off(from_args({"vellicor", "--automation", "."}));
                            },
                            why);
    ASSERT_TRUE(out) << why;
    // The slash binds tighter than the plus, so this is the path of "-dash", a bar, then the
    // root's path.
    EXPECT_EQ(*out, root / "-dash" + "|" + root.path());
}

// What counts is the write permission of group and others. 0755 and 0705 let others read and are
// accepted; 0775 has the group's write bit and 0757 that of others. The sticky bit of 01777 does
// not make up for it.
TEST(AutomationArgs, FolderMustBePrivate) {
    TempFolder root;
    struct Case {
        unsigned mode;
        bool enabled;
    };
    for (const Case& c : {Case{0700, true}, Case{0755, true}, Case{0705, true}, Case{0775, false},
                          Case{0757, false}, Case{0777, false}, Case{01777, false}}) {
        // The name holds the mode in decimal, so 0700 becomes "m448", and no two cases share a
        // folder. The mode is set by a separate chmod because the umask can take bits away from
        // the one given to mkdir.
        const std::string dir = root / std::string("m").append(std::to_string(c.mode));
        ::mkdir(dir.c_str(), 0700);
        ::chmod(dir.c_str(), c.mode);
        EXPECT_EQ(from_args({"vellicor", "--automation", dir}).enabled(), c.enabled) << std::oct << c.mode;
    }
    // The mode checks above have already run at this point; the skip concerns just the part about
    // ownership.
    if (::geteuid() != 0) GTEST_SKIP() << "changing a folder's owner needs root";
    const std::string foreign = root / "foreign";
    ::mkdir(foreign.c_str(), 0700);
    // The mode stays 0700, so the foreign owner is the one reason left for refusing the folder.
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(from_args({"vellicor", "--automation", foreign}).enabled());
}

TEST(AutomationReady, WritesAndRemovesTheMarker) {
    TempFolder folder;
    AutomationDirectory off;
    auto answered = automation_ready(off);
    ASSERT_TRUE(answered);
    // Two levels of answer: the call itself succeeded, and the value inside says that automation
    // is off.
    EXPECT_FALSE(*answered);
    off.remove_ready_file();

    AutomationDirectory on(folder.path());
    // A marker left by an earlier run must be replaced, not kept or taken as an error.
    write_file(folder / "ready.json", "stale");
    write_file(folder / "keep.json", "x");
    answered = automation_ready(on);
    ASSERT_TRUE(answered) << answered.error();
    EXPECT_TRUE(*answered);
    // The exact text matters here: the keys are in sorted order, without blanks, and the process
    // id is the one of this very process.
    EXPECT_EQ(read_file(folder / "ready.json"), "{\"pid\":" + std::to_string(::getpid()) + ",\"version\":1}");
    on.remove_ready_file();
    on.remove_ready_file();  // a missing marker is ignored
    EXPECT_EQ(folder.names(), std::vector<std::string>{"keep.json"});
}

// The error must reach the caller with the system's reason and the path. The path begins with
// ".tmp" inside the folder, which shows that the marker is written under a temporary name first.
TEST(AutomationReady, WriteFailureIsReported) {
    TempFolder folder;
    std::string why;
    auto out = run_in_child([&](std::string& reason) { return make_read_only(folder.path(), reason); },
                            [&] {
                                auto answered = automation_ready(AutomationDirectory(folder.path()));
                                return answered ? std::string("answered") : answered.error();
                            },
                            why);
    // Making a folder read-only may not be possible in this environment; the test is then skipped
    // instead of failing.
    if (!out) GTEST_SKIP() << why;
    // Searching backwards from position 0 finds the text just at the very start, so this is a
    // prefix test. The rest of the temporary name is left open.
    EXPECT_EQ(out->rfind("无法创建文件：Read-only file system (os error 30) at path \"" + folder.path() + "/.tmp", 0), 0u)
        << *out;
}

TEST(AutomationRequests, NamesAndIds) {
    struct Case {
        std::string name;
        bool request;
    };
    // A request name is 49 bytes long: an id of 36 and ".request.json" of 13. Hex digits may be in
    // either case, but the ending must be in lower case. The name with the moved dash has the
    // right length, so the places of the dashes are checked too. The "\xFF" literal stands apart
    // because the hex escape would otherwise take in the letters that follow it.
    const std::vector<Case> cases = {
        {kIdLower + ".request.json", true},
        {kIdUpper + ".request.json", true},
        {"0A1b2C3d-EeFf-4000-8000-000000000001.request.json", true},
        {kIdLower + ".REQUEST.json", false},
        {kIdLower + ".request.JSON", false},
        {kIdLower + ".processing.json", false},
        {kIdLower.substr(1) + ".request.json", false},      // 48 bytes
        {kIdLower + "0.request.json", false},               // 50 bytes
        {"aaaaaaaa0-000-4000-8000-000000000003.request.json", false},  // dash moved
        {"gaaaaaaa-0000-4000-8000-000000000003.request.json", false},
        {"\xFF" "aaaaaaa-0000-4000-8000-000000000003.request.json", false},
        {"ready.json", false},
    };
    for (const auto& c : cases) EXPECT_EQ(request_file_id(c.name).has_value(), c.request) << c.name;
    // The id comes back in its own letter case. The claimed and response files are named after it,
    // so it must not be folded to lower case.
    EXPECT_EQ(request_file_id(kIdUpper + ".request.json"), kIdUpper);
    EXPECT_TRUE(is_request_id(kIdUpper));
    EXPECT_FALSE(is_request_id(kIdUpper + " "));
    // One brace, 34 characters and another brace make 36, so the length alone would not refuse
    // this one.
    EXPECT_FALSE(is_request_id("{" + kIdLower.substr(1, 34) + "}"));
}

TEST(AutomationRequests, ClaimsInIdOrderAndIgnoresNonFiles) {
    TempFolder folder;
    AutomationDirectory directory(folder.path());
    // Not requests: a folder, a link and a pipe named like requests.
    const std::string fake = "ffffffff-0000-4000-8000-00000000000";
    ::mkdir((folder / (fake + "1.request.json")).c_str(), 0700);
    // The link points to a regular file with valid JSON; following it would make it look like a
    // real request.
    write_file(folder / "target.json", "{}");
    ::symlink((folder / "target.json").c_str(), (folder / (fake + "2.request.json")).c_str());
    ::mkfifo((folder / (fake + "3.request.json")).c_str(), 0600);
    // The files are written in the reverse of the expected order, so creation order cannot pass
    // for id order.
    write_file(folder / (kIdLower + ".request.json"), R"({"n":3})");
    write_file(folder / (kIdUpper + ".request.json"), R"({"n":2})");
    write_file(folder / (kIdDigit + ".request.json"), R"({"b":1,"a":{"d":1,"c":2}})");

    std::vector<std::string> replies;
    // Three calls take the three real requests. The fourth finds just the folder, the link and the
    // pipe, and answers "null".
    for (int i = 0; i < 4; ++i) {
        Outcome next = run(prepare_automation_next, "{}", &directory);
        ASSERT_TRUE(next.ok) << next.text;
        // The "null" reply comes from the pool as well, since the folder has to be listed to find
        // that nothing is waiting.
        EXPECT_TRUE(next.blocking);
        replies.push_back(next.text);
    }
    EXPECT_EQ(replies, (std::vector<std::string>{
                           R"({"id":")" + kIdDigit + R"(","plan":{"a":{"c":2,"d":1},"b":1}})",
                           R"({"id":")" + kIdUpper + R"(","plan":{"n":2}})",
                           R"({"id":")" + kIdLower + R"(","plan":{"n":3}})",
                           "null",
                       }));
    // Claiming does not delete the request; it stays under its claimed name until it is finished.
    EXPECT_TRUE(fs::exists(folder / (kIdLower + ".processing.json")));
    EXPECT_TRUE(fs::is_fifo(folder / (fake + "3.request.json")));
    EXPECT_TRUE(fs::is_symlink(folder / (fake + "2.request.json")));
}

TEST(AutomationRequests, PlanTexts) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string text;
        std::string plan;
    };
    const std::vector<Case> cases = {
        {bom + bom + bom + "{}", "{}"},
        {"\t[1, 2.0, \"x\"]\n", "[1,2.0,\"x\"]"},
        {"{} x", "null"},
        {"", "null"},
        {" " + bom + "{}", "null"},
        {std::string(127, '[') + std::string(127, ']'), std::string(127, '[') + std::string(127, ']')},
        {std::string(128, '[') + std::string(128, ']'), "null"},
        {"{\"name\":\"caf\xE9\"}", "null"},  // not UTF-8
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_file(folder / (kIdLower + ".request.json"), c.text);
        auto claimed = claim_next_request(folder.path());
        ASSERT_TRUE(claimed) << claimed.error();
        EXPECT_EQ(*claimed, R"({"id":")" + kIdLower + R"(","plan":)" + c.plan + "}") << c.text.substr(0, 20);
        // The claimed file keeps the original bytes, marks and blanks included; just the plan in
        // the reply is rewritten.
        EXPECT_EQ(read_file(folder / (kIdLower + ".processing.json")), c.text);
    }
}

TEST(AutomationRequests, ClaimFailures) {
    TempFolder folder;
    // A folder in the way of the claimed name blocks the claim; the request stays.
    write_file(folder / (kIdLower + ".request.json"), "{}");
    ::mkdir((folder / (kIdLower + ".processing.json")).c_str(), 0700);
    // A file cannot be renamed over a folder, which the system reports as error 21.
    auto blocked = claim_next_request(folder.path());
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "Is a directory (os error 21)");
    EXPECT_TRUE(fs::exists(folder / (kIdLower + ".request.json")));

    // An older claimed file of the same id is replaced.
    TempFolder second;
    // Renaming replaces an existing regular file, so a claimed file left from before does not
    // block a new request with the same id.
    write_file(second / (kIdLower + ".processing.json"), "old");
    write_file(second / (kIdLower + ".request.json"), "[]");
    auto claimed = claim_next_request(second.path());
    ASSERT_TRUE(claimed);
    EXPECT_EQ(read_file(second / (kIdLower + ".processing.json")), "[]");

    // A missing folder is an error, unlike an empty one, which gives "null".
    auto missing = claim_next_request(folder / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

// Each row fails several checks at once or just the last, which shows their order: first the
// arguments, with requestId before result, then whether automation is on, then the form of the id,
// then the claimed file. The fourth row has a bad id and automation off, and the answer is about
// automation being off.
TEST(AutomationRequests, FinishOrderOfChecks) {
    TempFolder folder;
    AutomationDirectory on(folder.path());
    AutomationDirectory off;
    struct Case {
        const AutomationDirectory* directory;
        std::string body;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {&off, R"({"result":1})",
         "invalid args `requestId` for command `automation_finish`: command automation_finish missing required key requestId"},
        {&off, R"({"requestId":"x"})",
         "invalid args `result` for command `automation_finish`: command automation_finish missing required key result"},
        {&off, R"({"requestId":5,"result":1})",
         "invalid args `requestId` for command `automation_finish`: invalid type: integer `5`, expected a string"},
        {&off, finish_body("bad", "null"), "自动化会话未启动。"},
        {&on, finish_body("bad", "null"), "自动化请求标识无效。"},
        {&on, finish_body(kIdLower + "0", "null"), "自动化请求标识无效。"},
        {&on, finish_body(kIdLower, "null"), "自动化请求不存在。"},
    };
    for (const auto& c : cases) {
        Outcome outcome = run(prepare_automation_finish, c.body, c.directory);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.text, c.expected) << c.body;
    }
    // None of the refusals may leave a file behind, not even a temporary one.
    EXPECT_TRUE(folder.names().empty());

    Outcome off_next = run(prepare_automation_next, "{}", &off);
    EXPECT_TRUE(off_next.ok);
    // With automation off there is no folder to look at, so the answer is ready without the pool.
    EXPECT_FALSE(off_next.blocking);
    EXPECT_EQ(off_next.text, "null");
    // A null pointer is not the same as a directory that is off: it means that the state was not
    // registered, and the command reports an error.
    EXPECT_EQ(run(prepare_automation_next, "{}", nullptr).text,
              "state not managed for field `directory` on command `automation_next`: it must be registered before "
              "the command is used");
}

TEST(AutomationRequests, FinishWritesTheSortedReplyOnce) {
    TempFolder folder;
    AutomationDirectory on(folder.path());
    write_file(folder / (kIdLower + ".request.json"), "{}");
    // The claim has to come first, because finishing looks for the .processing.json file and not
    // for the request.
    ASSERT_TRUE(claim_next_request(folder.path()));

    Outcome first = run(prepare_automation_finish,
                        finish_body(kIdLower, R"({"ok":true,"version":1,"changed":false,"results":[{"z":1,"a":[]}]})"),
                        &on);
    EXPECT_TRUE(first.ok) << first.text;
    EXPECT_TRUE(first.blocking);
    EXPECT_EQ(first.text, "null");
    const std::string response = folder / (kIdLower + ".response.json");
    // The keys are sorted inside nested objects too: {"z":1,"a":[]} is written as {"a":[],"z":1}.
    EXPECT_EQ(read_file(response), R"({"changed":false,"ok":true,"results":[{"a":[],"z":1}],"version":1})");
    // The claimed file is gone once the reply stands, so the reply is the one name left.
    EXPECT_EQ(folder.names(), std::vector<std::string>{kIdLower + ".response.json"});

    // With the claimed file gone, a second finish meets a request that does not exist, and the
    // first reply stays as written.
    Outcome second = run(prepare_automation_finish, finish_body(kIdLower, "2"), &on);
    EXPECT_EQ(second.text, "自动化请求不存在。");
    EXPECT_EQ(read_file(response), R"({"changed":false,"ok":true,"results":[{"a":[],"z":1}],"version":1})");
}

// A folder or a link under the claimed name counts as no request at all. The link's target is a
// regular file, so a check that followed links would wrongly accept it.
TEST(AutomationRequests, FinishNeedsARegularClaimedFile) {
    TempFolder folder;
    ::mkdir((folder / (kIdLower + ".processing.json")).c_str(), 0700);
    write_file(folder / "target", "{}");
    ::symlink((folder / "target").c_str(), (folder / (kIdUpper + ".processing.json")).c_str());
    for (const auto& id : {kIdLower, kIdUpper}) {
        auto finished = finish_request(folder.path(), id, "1");
        ASSERT_FALSE(finished);
        EXPECT_EQ(finished.error(), "自动化请求不存在。");
        EXPECT_FALSE(fs::exists(folder / (id + ".response.json")));
    }
}

TEST(AutomationRequests, AnEntryThatCannotBeClaimedHoldsUpNoOther) {
    TempFolder folder;
    // A folder in the way of the first request's claimed name.
    write_file(folder / (kIdDigit + ".request.json"), "{}");
    ::mkdir((folder / (kIdDigit + ".processing.json")).c_str(), 0700);
    write_file(folder / (kIdLower + ".request.json"), R"({"n":3})");

    // The blocked id sorts first, yet the call passes over it and returns the next request that
    // can be claimed.
    auto next = claim_next_request(folder.path());
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(*next, R"({"id":")" + kIdLower + R"(","plan":{"n":3}})");
    EXPECT_TRUE(fs::exists(folder / (kIdDigit + ".request.json")));

    // With nothing else waiting, the blocked one is reported and stays waiting.
    auto again = claim_next_request(folder.path());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "Is a directory (os error 21)");
    EXPECT_TRUE(fs::exists(folder / (kIdDigit + ".request.json")));

    ::rmdir((folder / (kIdDigit + ".processing.json")).c_str());
    // The failed attempts left the request file as it was, so removing the folder in its way is
    // enough to let it be claimed.
    auto freed = claim_next_request(folder.path());
    ASSERT_TRUE(freed) << freed.error();
    EXPECT_EQ(*freed, R"({"id":")" + kIdDigit + R"(","plan":{}})");
}

// Uses the three steps open, list and claim one by one, where claim_next_request does them in one
// call. That leaves room to replace the entry after it was listed as a regular file, so the claim
// has to check again what it really opens.
TEST(AutomationRequests, AnEntrySwappedAfterTheListingIsNeverRead) {
    TempFolder outside;
    write_file(outside / "plan.json", R"({"from":"outside"})");
    ::mkfifo((outside / "pipe").c_str(), 0600);
    struct Case {
        const char* what;
        std::function<void(const std::string& entry)> swap;
        std::string error;
    };
    // Error 40 is what an open that refuses to follow links reports for a link. The pipes have no
    // writer, so a plain blocking open would make the test hang instead of fail.
    const std::vector<Case> cases = {
        {"a link to a file outside",
         [&](const std::string& entry) { ::symlink((outside / "plan.json").c_str(), entry.c_str()); },
         "Too many levels of symbolic links (os error 40)"},
        {"a link to a pipe outside",
         [&](const std::string& entry) { ::symlink((outside / "pipe").c_str(), entry.c_str()); },
         "Too many levels of symbolic links (os error 40)"},
        {"a pipe", [](const std::string& entry) { ::mkfifo(entry.c_str(), 0600); }, "not a regular file"},
        {"a folder", [](const std::string& entry) { ::mkdir(entry.c_str(), 0700); }, "not a regular file"},
        {"a hard link to a file outside",
         [&](const std::string& entry) { ::link((outside / "plan.json").c_str(), entry.c_str()); },
         "the file has other hard links"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string entry = folder / (kIdLower + ".request.json");
        write_file(entry, R"({"from":"inside"})");
        auto opened = open_automation_folder(folder.path());
        ASSERT_TRUE(opened) << opened.error();
        auto waiting = list_waiting_requests(*opened);
        ASSERT_TRUE(waiting) << waiting.error();
        ASSERT_EQ(waiting->size(), 1u);

        ::unlink(entry.c_str());
        c.swap(entry);
        // The listing is out of date here: it still describes the regular file that has just been
        // replaced.
        Claim claim = claim_request(*opened, waiting->front());
        EXPECT_EQ(claim.outcome, Claim::Outcome::Unreadable) << c.what << ": " << claim.request;
        EXPECT_EQ(claim.error, c.error) << c.what;
        EXPECT_TRUE(claim.request.empty()) << c.what;

        // It keeps its claimed name and is not offered again.
        EXPECT_EQ(folder.names(), std::vector<std::string>{kIdLower + ".processing.json"}) << c.what;
        // The entry was renamed before it was found unreadable, so a bad entry fails once and does
        // not come back at each call.
        auto next = claim_next_request(folder.path());
        ASSERT_TRUE(next) << next.error();
        EXPECT_EQ(*next, "null") << c.what;
    }
    EXPECT_EQ(read_file(outside / "plan.json"), R"({"from":"outside"})");
}

TEST(AutomationRequests, ARequestAboveTheLimitIsNotRead) {
    struct Case {
        const char* what;
        std::uintmax_t size;
        std::string plan;
    };
    // The limit itself is still allowed. Each file begins with "{}", so a plan of "{}" shows that
    // the text was read, and "null" that it was not.
    const std::vector<Case> cases = {
        {"exactly the limit", kMaxRequestBytes, "{}"},
        {"one byte more", kMaxRequestBytes + 1, "null"},
        // Far more than this process could hold: reading it whole would fail.
        {"a terabyte", std::uintmax_t{1} << 40, "null"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string entry = folder / (kIdLower + ".request.json");
        {
            // "{}" and blanks up to the size: one JSON value if read whole.
            std::ofstream out(entry, std::ios::binary);
            // The stream closes at the end of this block, which writes the two bytes out before
            // the file is opened again or resized.
            out << "{}";
        }
        // The two smaller sizes are written in full, in pieces of at most 1 MiB. The count starts
        // at size - 2 because "{}" is already there.
        if (c.size <= kMaxRequestBytes + 1) {
            std::ofstream out(entry, std::ios::binary | std::ios::app);
            const std::string blanks(1 << 20, ' ');
            for (std::uintmax_t left = c.size - 2; left > 0;) {
                const size_t chunk = static_cast<size_t>(std::min<std::uintmax_t>(left, blanks.size()));
                out.write(blanks.data(), static_cast<std::streamsize>(chunk));
                left -= chunk;
            }
        } else {
            // Extending the file leaves a hole that takes no disk space where the file system
            // supports it. The form with an error code lets a refusal skip the test instead of
            // throwing.
            std::error_code error;
            fs::resize_file(entry, c.size, error);
            if (error) GTEST_SKIP() << "no sparse file of " << c.size << " bytes here: " << error.message();
        }
        ASSERT_EQ(fs::file_size(entry), c.size) << c.what;

        // Too large a request is not a failure: the claim succeeds, and just the plan is null.
        auto claimed = claim_next_request(folder.path());
        ASSERT_TRUE(claimed) << c.what << ": " << claimed.error();
        EXPECT_EQ(*claimed, R"({"id":")" + kIdLower + R"(","plan":)" + c.plan + "}") << c.what;
        // Claimed like any other request; its reply goes through automation_finish.
        EXPECT_EQ(fs::file_size(folder / (kIdLower + ".processing.json")), c.size) << c.what;
    }
}

// The directory object is made once, while the folder is still private, and then kept while the
// folder changes underneath it. The check made at the start is therefore not enough; each command
// has to repeat it.
TEST(AutomationFolder, CheckedAgainOnEveryUse) {
    TempFolder root;
    const std::string dir = root / "auto";
    const std::string elsewhere = root / "elsewhere";
    ::mkdir(dir.c_str(), 0700);
    ::mkdir(elsewhere.c_str(), 0700);
    // A valid request waits here too. If the link were followed it would be claimed, and its
    // changed name would show in the list below.
    write_file(elsewhere + "/" + kIdUpper + ".request.json", R"({"from":"elsewhere"})");
    const std::string not_private = "自动化文件夹必须属于当前用户，且其他用户不可写入。";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        std::string error;
    };
    // `undo` has to bring back the exact state from before, since the cases share one folder. A
    // link opened as a folder without being followed is reported as error 20.
    std::vector<Case> cases = {
        {"made writable to the group", [&] { ::chmod(dir.c_str(), 0770); }, [&] { ::chmod(dir.c_str(), 0700); },
         not_private},
        {"made writable to everyone", [&] { ::chmod(dir.c_str(), 01777); }, [&] { ::chmod(dir.c_str(), 0700); },
         not_private},
        {"its path turned into a link",
         [&] {
             ::rename(dir.c_str(), (root / "moved").c_str());
             ::symlink(elsewhere.c_str(), dir.c_str());
         },
         [&] {
             ::unlink(dir.c_str());
             ::rename((root / "moved").c_str(), dir.c_str());
         },
         "Not a directory (os error 20)"},
    };
    // Giving a folder away needs root, so this case is added for root alone. The "(void)!" form
    // drops a result that the compiler would otherwise warn about.
    if (::geteuid() == 0) {
        cases.push_back({"given to another user", [&] { (void)!::chown(dir.c_str(), 65534, 65534); },
                         [&] { (void)!::chown(dir.c_str(), 0, 0); }, not_private});
    }

    const AutomationDirectory directory = from_args({"vellicor", "--automation", dir});
    ASSERT_EQ(folder_or_off(directory), dir);
    for (const auto& c : cases) {
        // Both files are needed in each round: a waiting request for the next command and a
        // claimed one for the finish command. They are written before the change, while the path
        // still leads to the real folder.
        write_file(dir + "/" + kIdLower + ".request.json", R"({"n":1})");
        write_file(dir + "/" + kIdDigit + ".processing.json", "{}");
        c.change();
        Outcome next = run(prepare_automation_next, "{}", &directory);
        Outcome finish = run(prepare_automation_finish, finish_body(kIdDigit, "1"), &directory);
        auto ready = automation_ready(directory);
        // The results are kept and the folder restored before anything is checked, because the
        // lists of names below must be read from the original folder.
        c.undo();

        EXPECT_FALSE(next.ok) << c.what << ": " << next.text;
        EXPECT_EQ(next.text, c.error) << c.what;
        EXPECT_FALSE(finish.ok) << c.what;
        EXPECT_EQ(finish.text, c.error) << c.what;
        ASSERT_FALSE(ready) << c.what;
        EXPECT_EQ(ready.error(), c.error) << c.what;
        // Nothing was claimed, answered or announced, here or elsewhere.
        EXPECT_EQ(fs_names(dir), (std::vector<std::string>{kIdDigit + ".processing.json", kIdLower + ".request.json"}))
            << c.what;
        EXPECT_EQ(fs_names(elsewhere), std::vector<std::string>{kIdUpper + ".request.json"}) << c.what;
    }

    // Once private again, the folder serves as before.
    Outcome next = run(prepare_automation_next, "{}", &directory);
    // The request from the last round is still waiting, since none of the refused calls touched
    // it.
    EXPECT_EQ(next.text, R"({"id":")" + kIdLower + R"(","plan":{"n":1}})");
}

// A hard link is a regular file in its own right, so neither the type check nor refusing links
// would stop it. The number of names the file has is what gives it away.
TEST(AutomationRequests, AHardLinkedRequestIsRefusedUnread) {
    TempFolder outside;
    write_file(outside / "plan.json", R"({"actions":[{"op":"project.status"}]})");
    struct Case {
        const char* what;
        std::string target;  // the other name of the request file
    };
    const std::vector<Case> cases = {
        {"a plan outside the folder", outside / "plan.json"},
        {"a system file", "/etc/passwd"},
        {"another file of the folder", ""},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        AutomationDirectory directory(folder.path());
        // The case without a target uses a file made inside the test folder, which shows that the
        // other name need not lie outside.
        const std::string target = c.target.empty() ? folder / "plan.json" : c.target;
        if (c.target.empty()) write_file(target, "{}");
        const std::string before = read_file(target);
        // Taken before the link is made, so the link count expected later is one higher.
        struct stat linked {};
        ASSERT_EQ(::stat(target.c_str(), &linked), 0) << c.what;
        // This failure is accepted for the system file alone; for the other two cases it ends the
        // test.
        if (::link(target.c_str(), (folder / (kIdDigit + ".request.json")).c_str()) != 0) {
            // A system file on another file system than the test folder's cannot be linked.
            ASSERT_EQ(c.target, "/etc/passwd") << c.what;
            continue;
        }
        write_file(folder / (kIdLower + ".request.json"), R"({"n":1})");

        // The linked entry has the lower id and comes first. Unlike an entry that cannot be
        // claimed, it is reported at once, although a good request is waiting behind it.
        Outcome refused = run(prepare_automation_next, "{}", &directory);
        EXPECT_FALSE(refused.ok) << c.what << ": " << refused.text;
        EXPECT_EQ(refused.text, "the file has other hard links") << c.what;
        // The entry stays as claimed, one more name of the very same file,
        // which nothing changed; it is not offered again.
        struct stat claimed {};
        // The same inode with one more name shows that the entry was renamed and not copied.
        ASSERT_EQ(::stat((folder / (kIdDigit + ".processing.json")).c_str(), &claimed), 0) << c.what;
        EXPECT_EQ(claimed.st_ino, linked.st_ino) << c.what;
        EXPECT_EQ(claimed.st_nlink, linked.st_nlink + 1) << c.what;
        EXPECT_EQ(read_file(target), before) << c.what;

        // The refused entry no longer has a request name, so the next call reaches the good
        // request, and the one after it finds nothing.
        Outcome next = run(prepare_automation_next, "{}", &directory);
        EXPECT_EQ(next.text, R"({"id":")" + kIdLower + R"(","plan":{"n":1}})") << c.what;
        EXPECT_EQ(run(prepare_automation_next, "{}", &directory).text, "null") << c.what;
        EXPECT_TRUE(fs::exists(folder / (kIdDigit + ".processing.json"))) << c.what;
        ::unlink((folder / (kIdDigit + ".processing.json")).c_str());
    }
}

namespace {

// One command through the real dispatch: the reply's body, or "error: " and
// the failure text.
std::string dispatched(CommandDispatcher& dispatcher, const std::string& name, const std::string& body) {
    // The promise is shared with the reply callback, which may run on another thread and be copied
    // on the way. The future blocks until the reply arrives, so a command that never replies would
    // hang the test.
    auto answer = std::make_shared<std::promise<std::string>>();
    auto future = answer->get_future();
    const bool handled = dispatcher.dispatch_command(
        Invocation{name, body, false},
        ReplyHandle([answer](CommandOutcome outcome) { answer->set_value(outcome ? outcome->body : "error: " + outcome.error()); }));
    // Returns without waiting on the future when the dispatcher did not take the command.
    if (!handled) return "not handled";
    return future.get();
}

// nested("[", "]", 3) gives "[[[]]]". Nothing is put in the innermost place, so nested("{\"a\":",
// "}", 2) gives {"a":{"a":}}.
std::string nested(const std::string& open, const std::string& close, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

}  // namespace

TEST(AutomationCommands, ABodyThatIsNoObjectOfArgumentsIsRefusedLikeByEveryCommand) {
    // The bodies are broken JSON, text after the value, bytes that are not UTF-8, very deep
    // nesting, and valid JSON that is not an object. The leading byte order mark is refused here,
    // although a request file may begin with one.
    const std::vector<std::string> bodies = {
        "",
        "not json",
        "{",
        "{} x",
        "{}{}",
        "\xEF\xBB\xBF{}",
        "{\"a\":\"\xFF\"}",
        "{\"a\xC3\":1}",
        "\xFF",
        nested("[", "]", 200),
        nested("{\"a\":", "}", 200),
        "[]",
        "[{}]",
        "1",
        "-0.5",
        "\"{}\"",
        "null",
        "true",
    };
    // Run with automation off as well, since being off must not let a bad body pass.
    for (const bool on : {false, true}) {
        TempFolder folder;
        const AutomationDirectory directory = on ? AutomationDirectory(folder.path()) : AutomationDirectory();
        write_file(folder / (kIdLower + ".request.json"), "{}");
        // Declared before the dispatcher that uses it, so it is destroyed after it.
        TaskRuntime runtime;
        CommandDispatcher dispatcher(runtime, CommandServices{&directory, nullptr, nullptr});
        for (const auto& body : bodies) {
            const std::string library = dispatched(dispatcher, "library_list", body);
            const std::string telemetry = dispatched(dispatcher, "telemetry_list", body);
            const std::string ready = dispatched(dispatcher, "automation_ready", body);
            const std::string next = dispatched(dispatcher, "automation_next", body);
            const std::string shown = body.substr(0, 12) + (on ? " (on)" : " (off)");
            EXPECT_EQ(library.rfind("error: invalid args for command `library_list`: ", 0), 0u) << shown << library;
            // Takes what follows the backtick, colon and blank, three characters in all. The
            // library command's reason thus serves as the model for the other three, and the test
            // need not spell out the parser's wording.
            const std::string reason = library.substr(library.find("`: ") + 3);
            EXPECT_EQ(telemetry, "error: invalid args for command `telemetry_list`: " + reason) << shown;
            EXPECT_EQ(ready, "error: invalid args for command `automation_ready`: " + reason) << shown;
            EXPECT_EQ(next, "error: invalid args for command `automation_next`: " + reason) << shown;
        }
        // Nothing was announced or claimed.
        EXPECT_EQ(folder.names(), std::vector<std::string>{kIdLower + ".request.json"});
        // An object of arguments is taken as before.
        EXPECT_EQ(dispatched(dispatcher, "automation_ready", "{}"), on ? "true" : "false");
        // Blanks around the object are allowed. The request written at the start is still waiting,
        // so this first accepted call claims it.
        EXPECT_EQ(dispatched(dispatcher, "automation_next", " {} "),
                  on ? R"({"id":")" + kIdLower + R"(","plan":{}})" : "null");
    }
}
