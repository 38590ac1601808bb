#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "file_test_support.hpp"
#include "library/library_cache.hpp"
#include "library/library_commands.hpp"
#include "library/library_edit.hpp"
#include "library/library_paths.hpp"
#include "library_test_support.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

CommandOutcome run(CommandPrepare prepare, const std::string& name, const std::string& body) {
    auto plan = prepare(Invocation{name, body, false}, CommandServices{});
    if (!plan) return plan.failure();
    return plan->job();
}

std::string edit(const std::string& body) {
    auto outcome = run(prepare_library_edit, "library_edit", body);
    return outcome ? outcome->body : outcome.error();
}

std::string write(const std::string& path, const std::string& contents) {
    return edit(edit_request("write", path, contents));
}

nlohmann::json list() {
    auto outcome = run(prepare_library_list, "library_list", "{}");
    if (!outcome) throw std::runtime_error(outcome.error());
    return nlohmann::json::parse(outcome->body);
}

std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<std::string> listed_paths(const nlohmann::json& reply) {
    std::vector<std::string> paths;
    for (const auto& file : reply["files"]) paths.push_back(file["path"]);
    return sorted(paths);
}

TEST(LibraryCommands, RefusesBadPathsOnWriteAndWritesNothing) {
    LibraryHome home;
    ASSERT_EQ(list()["files"].size(), 0u);  // creates the library folder
    TempFolder outside;
    ::symlink(outside.path().c_str(), (home.library + "/lnk").c_str());

    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"../x.json", kInvalidLibraryPath},   {"a/../x.json", kInvalidLibraryPath},
        {"/x.json", kInvalidLibraryPath},     {"a//b.json", kInvalidLibraryPath},
        {".a/b.json", kInvalidLibraryPath},   {"a./b.json", kInvalidLibraryPath},
        {"a /b.json", kInvalidLibraryPath},   {"a\\b.json", kInvalidLibraryPath},
        {"x?.json", kInvalidLibraryPath},     {"a\tb/x.json", kInvalidLibraryPath},
        {"x.txt", kNodeFileExtension},        {"BASIC/x.json", kSystemGroupReadOnly},
        {"lnk/x.json", kOutsideLibrary},
    };
    for (const auto& c : cases) EXPECT_EQ(write(c.path, node_text("n1", "Mine")), c.message) << c.path;
    EXPECT_TRUE(fs::is_empty(outside.path()));
    EXPECT_EQ(sorted(home.root.names()), (std::vector<std::string>{"home"}));

    auto cached = run(prepare_library_cache_account, "library_cache_account",
                      R"({"key":"../../etc/x","contents":"{}"})");
    ASSERT_FALSE(cached);
    EXPECT_EQ(cached.error(), kInvalidCacheKey);
}

TEST(LibraryCommands, ListReplyKeepsKeyOrderAndSkipsHiddenLinkedAndUnreadableFiles) {
    LibraryHome home;
    ASSERT_EQ(write("a.json", node_text("n1", "One")), "null");
    ASSERT_EQ(edit(edit_request("folder", "F/G")), "null");
    write_file(home.library + "/F/G/b.JSON", "\xEF\xBB\xBF{\"id\":\"n2\"}");
    write_file(home.library + "/F/bad.json", "\xff\xfe");
    write_file(home.library + "/F/note.txt", "x");
    write_file(home.library + "/.tmpAbCdEf", "x");
    write_file(home.library + "/.hidden.json", "{}");
    ::mkfifo((home.library + "/pipe.json").c_str(), 0666);
    TempFolder outside;
    write_file(outside / "o.json", "{}");
    ::symlink((outside / "o.json").c_str(), (home.library + "/link.json").c_str());
    ::symlink(outside.path().c_str(), (home.library + "/linked-folder").c_str());
    write_file(home.library + "/F/\xff.json", "{}");

    auto outcome = run(prepare_library_list, "library_list", "{}");
    ASSERT_TRUE(outcome) << outcome.error();
    const std::string& body = outcome->body;
    EXPECT_EQ(body.rfind("{\"errors\":[", 0), 0u) << body;
    EXPECT_NE(body.find("{\"contents\":\"\xEF\xBB\xBF{\\\"id\\\":\\\"n2\\\"}\",\"path\":\"F/G/b.JSON\"}"),
              std::string::npos)
        << body;
    const auto reply = nlohmann::json::parse(body);
    EXPECT_EQ(listed_paths(reply), (std::vector<std::string>{"F/G/b.JSON", "F/\xEF\xBF\xBD.json", "a.json"}));
    EXPECT_EQ(sorted(reply["errors"]), (std::vector<std::string>{"F/bad.json", "pipe.json"}));
    EXPECT_EQ(sorted(reply["folders"]), (std::vector<std::string>{"F", "F/G"}));
    // The lock file of the edits above is there, and never listed.
    EXPECT_TRUE(fs::exists(home.library + "/.library.lock"));
}

TEST(LibraryCommands, ListSkipsAFolderMountedInsideTheLibrary) {
    LibraryHome home;
    ASSERT_EQ(write("a.json", node_text("n1", "One")), "null");
    fs::create_directory(home.library + "/mounted");
    TempFolder outside;
    write_file(outside / "o.json", node_text("o", "Outside"));
    std::string why;
    auto listed = run_in_child(
        [&](std::string& reason) {
            if (!enter_private_mount_namespace(reason)) return false;
            if (::mount(outside.path().c_str(), (home.library + "/mounted").c_str(), nullptr, MS_BIND, nullptr) != 0) {
                reason = std::string("no private bind mount: ") + std::strerror(errno);
                return false;
            }
            return true;
        },
        [&] { return list().dump(); }, why);
    if (!listed) GTEST_SKIP() << why;
    const auto reply = nlohmann::json::parse(*listed);
    EXPECT_EQ(listed_paths(reply), std::vector<std::string>{"a.json"});
    EXPECT_EQ(reply["folders"], nlohmann::json::array());
}

TEST(LibraryCommands, ChecksNodeTextsBeforeWriting) {
    LibraryHome home;
    ASSERT_EQ(write("a.json", node_text("n1", "One")), "null");
    struct Case {
        std::string contents;
        std::string message;
    };
    const Case cases[] = {
        {node_text("n1", "Other"), kIdTaken},
        {node_text("n2", " one "), kTitleTaken},
        {node_text("n3", "DATA source"), kTitleTaken},
        {node_text("source", "Mine"), kSystemGroupReadOnly},
        {"{\"id\":", kNodeFileNotJson},
        {R"({"format":"vellicor-node","version":1,"id":"n4","title":"T","kind":"bogus"})",
         "不支持的节点类型 \"bogus\"（节点 n4）"},
    };
    for (const auto& c : cases) {
        std::string got = write("b.json", c.contents);
        if (c.message.rfind("不支持", 0) == 0) EXPECT_EQ(got.rfind("不支持的节点类型 ", 0), 0u) << got;
        else EXPECT_EQ(got, c.message) << c.contents;
    }
    EXPECT_EQ(edit(R"({"action":"write","path":"b.json"})"), kMissingDefinition);
    EXPECT_FALSE(fs::exists(home.library + "/b.json"));

    // A document without format and version is stamped, sorted and indented.
    ASSERT_EQ(write("c.json", R"({"title":"Three","id":"n3","kind":"io","opacity":1.0})"), "null");
    EXPECT_EQ(read_file(home.library + "/c.json"),
              "{\n  \"format\": \"vellicor-node\",\n  \"id\": \"n3\",\n  \"kind\": \"io\",\n  \"opacity\": 1.0,\n"
              "  \"title\": \"Three\",\n  \"version\": 1\n}\n");
    // A complete one is written byte for byte.
    const std::string exact = "\xEF\xBB\xBF { \"version\":1,\"format\":\"vellicor-node\",\"id\":\"n4\",\"title\":\"Four\"} ";
    ASSERT_EQ(write("d.json", exact), "null");
    EXPECT_EQ(read_file(home.library + "/d.json"), exact);
}

TEST(LibraryCommands, SkipExistingWritesOnlyMissingFilesWithoutTheUniquenessCheck) {
    LibraryHome home;
    ASSERT_EQ(write("a.json", node_text("n1", "One")), "null");
    auto skipping = [](const std::string& path, std::optional<std::string> contents) {
        auto request = nlohmann::json::parse(edit_request("write", path, contents));
        request["skipExisting"] = true;
        return edit(request.dump());
    };
    EXPECT_EQ(skipping("a.json", std::nullopt), "null");
    EXPECT_EQ(skipping("a.json", "not json"), "null");
    EXPECT_EQ(write("a.json", node_text("n9", "Nine")).rfind("无法另存为项目：File exists (os error 17)", 0), 0u);
    EXPECT_EQ(skipping("b.json", node_text("n1", "One")), "null");
    EXPECT_EQ(read_file(home.library + "/b.json"), node_text("n1", "One"));
}

TEST(LibraryCommands, MovesReplacesAndRemovesNodeFiles) {
    LibraryHome home;
    ASSERT_EQ(write("a.json", node_text("n1", "One")), "null");
    ASSERT_EQ(write("b.json", node_text("n2", "Two")), "null");
    auto request = [](const std::string& action, const std::string& path, std::optional<std::string> destination,
                      std::optional<std::string> contents) {
        nlohmann::json body = nlohmann::json::parse(edit_request(action, path, contents));
        if (destination) body["destination"] = *destination;
        return edit(body.dump());
    };

    // Moving onto an existing name fails and changes nothing.
    EXPECT_EQ(request("move", "a.json", "a.json", std::nullopt).rfind("无法另存为项目：", 0), 0u);
    EXPECT_EQ(request("move", "a.json", std::nullopt, std::nullopt), kMissingDestination);
    ASSERT_EQ(edit(edit_request("folder", "F")), "null");
    EXPECT_EQ(request("move", "a.json", "F/a.json", std::nullopt), "null");
    EXPECT_FALSE(fs::exists(home.library + "/a.json"));
    EXPECT_EQ(read_file(home.library + "/F/a.json"), node_text("n1", "One"));

    // Replace: the identity check comes before the missing destination.
    EXPECT_EQ(request("replace", "b.json", std::nullopt, node_text("n9", "Two")), kDefinitionChanged);
    EXPECT_EQ(request("replace", "b.json", std::nullopt, node_text("n2", "Two")), kMissingDestination);
    EXPECT_EQ(request("replace", "b.json", "b.json", node_text("n2", "One")), kTitleTaken);
    EXPECT_EQ(request("replace", "b.json", "b.json", node_text("n2", "Two 2")), "null");
    EXPECT_EQ(read_file(home.library + "/b.json"), node_text("n2", "Two 2"));
    EXPECT_EQ(request("replace", "b.json", "F/a.json", node_text("n2", "Two 3")).rfind("无法另存为项目：", 0), 0u);
    EXPECT_EQ(request("replace", "b.json", "G/b.json", node_text("n2", "Two 3")).find("(os error 2)") !=
                  std::string::npos,
              true);
    EXPECT_EQ(request("replace", "b.json", "F/b.json", node_text("n2", "Two 3")), "null");
    EXPECT_EQ(read_file(home.library + "/F/b.json"), node_text("n2", "Two 3"));
    EXPECT_FALSE(fs::exists(home.library + "/b.json"));

    // Remove: a file in the system group may go, a missing one fails.
    fs::create_directory(home.library + "/Basic");
    write_file(home.library + "/Basic/x.json", "{}");
    EXPECT_EQ(request("remove", "Basic/x.json", std::nullopt, std::nullopt), "null");
    EXPECT_EQ(request("remove", "Basic/x.json", std::nullopt, std::nullopt).find("(os error 2)") !=
                  std::string::npos,
              true);
    EXPECT_EQ(request("remove-folder", "F", std::nullopt, std::nullopt).find("(os error 39)") != std::string::npos,
              true);
    EXPECT_EQ(request("remove-folder", "Basic", std::nullopt, std::nullopt), kSystemGroupReadOnly);
}

std::string edit_to(const std::string& action, const std::string& path, const std::string& destination,
                    std::optional<std::string> contents = std::nullopt) {
    nlohmann::json body = nlohmann::json::parse(edit_request(action, path, contents));
    body["destination"] = destination;
    return edit(body.dump());
}

TEST(LibraryCommands, ALibraryHoldingOnePresetInTwoFilesNamesBothOnEveryEditOfIt) {
    LibraryHome home;
    ASSERT_EQ(write("n0.json", node_text("n0", "Zero")), "null");
    ASSERT_EQ(edit(edit_request("folder", "F")), "null");
    fs::copy_file(home.library + "/n0.json", home.library + "/F/n0.json");
    const std::string clash = std::string(kDuplicateIdFiles) + "F/n0.json, n0.json";

    EXPECT_EQ(edit_to("replace", "n0.json", "n0.json", node_text("n0", "Zero 2")), clash);
    EXPECT_EQ(edit_to("replace", "F/n0.json", "G.json", node_text("n0", "Zero 2")), clash);
    EXPECT_EQ(write("x.json", node_text("n0", "Other")), clash);
    // Another preset is edited as ever.
    EXPECT_EQ(write("one.json", node_text("n1", "One")), "null");
    EXPECT_EQ(edit_to("replace", "one.json", "one.json", node_text("n1", "One 2")), "null");

    // Once the user has removed one of the two, the preset is edited again.
    EXPECT_EQ(edit(edit_request("remove", "n0.json")), "null");
    EXPECT_EQ(edit_to("replace", "F/n0.json", "n0.json", node_text("n0", "Zero 2")), "null");
    EXPECT_EQ(node_files(home.library),
              (std::map<std::string, std::string>{{"n0.json", node_text("n0", "Zero 2")},
                                                  {"one.json", node_text("n1", "One 2")}}));
}

TEST(LibraryCommands, APipeNamedLikeANodeFileIsRefusedInTheLibrarysOwnWords) {
    LibraryHome home;
    ASSERT_EQ(edit(edit_request("folder", "F")), "null");
    ASSERT_EQ(::mkfifo((home.library + "/p.json").c_str(), 0666), 0);
    EXPECT_EQ(edit_to("move", "p.json", "F/p.json"), kUnreadableNodeFile);
    EXPECT_EQ(edit_to("replace", "p.json", "p.json", node_text("p", "Pipe")), kUnreadableNodeFile);
    EXPECT_EQ(edit_to("replace", "p.json", "F/p.json", node_text("p", "Pipe")), kUnreadableNodeFile);
    EXPECT_TRUE(fs::is_fifo(home.library + "/p.json"));
    EXPECT_TRUE(fs::is_empty(home.library + "/F"));
}

TEST(LibraryCommands, ANodeFileThatAFullDiskCannotTakeIsNamedAndTheLibraryLeftAsItWas) {
    LibraryHome home;
    fs::create_directories(home.home);
    std::string why;
    auto outcome = run_in_child(
        [&](std::string& reason) { return mount_small_disk(home.home, 64 << 10, reason); },
        [&] {
            nlohmann::json result;
            result["setup"] = write("a.json", node_text("n1", "One")) + " " + edit(edit_request("folder", "F"));
            result["full"] = fill_disk(home.home + "/filler");
            const std::string big = node_text("n1", "One " + std::string(8192, 'x'));
            result["write"] = write("b.json", node_text("n2", "Two " + std::string(8192, 'x')));
            result["replace"] = edit_to("replace", "a.json", "a.json", big);
            result["moving replace"] = edit_to("replace", "a.json", "F/a.json", big);
            result["files"] = node_files(home.library);
            result["temporaries"] = temporaries_in(home.library).size() + temporaries_in(home.library + "/F").size();
            return result.dump();
        },
        why);
    if (!outcome) GTEST_SKIP() << why;
    const auto result = nlohmann::json::parse(*outcome);
    ASSERT_EQ(result["setup"], "null null");
    ASSERT_TRUE(result["full"]);
    const std::string full = std::string(kLibraryWriteFailed) + "No space left on device (os error 28) at path ";
    const std::string library = fs::canonical(home.root.path()).string() + "/home/node-library";
    EXPECT_EQ(result["write"], full + "\"" + library + "/b.json\"");
    EXPECT_EQ(result["replace"], full + "\"" + library + "/a.json\"");
    EXPECT_EQ(result["moving replace"], full + "\"" + library + "/F/a.json\"");
    EXPECT_EQ(result["files"], nlohmann::json({{"a.json", node_text("n1", "One")}}));
    EXPECT_EQ(result["temporaries"], 0);
}

TEST(LibraryCommands, AListingRemovesTheWritersOldTemporariesAndNothingElse) {
    LibraryHome home;
    ASSERT_EQ(write("a.json", node_text("n1", "One")), "null");
    ASSERT_EQ(edit(edit_request("folder", "F/G")), "null");
    const auto top = plant_temporaries(home.library);
    const auto deep = plant_temporaries(home.library + "/F/G");

    const auto reply = list();
    EXPECT_EQ(listed_paths(reply), std::vector<std::string>{"a.json"});
    for (const auto& [folder, planted] : {std::pair{home.library, top}, std::pair{home.library + "/F/G", deep}}) {
        for (const auto& name : planted.stale) EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/" + name))) << name;
        for (const auto& name : planted.kept) EXPECT_TRUE(fs::exists(fs::symlink_status(folder + "/" + name))) << name;
    }
}

TEST(LibraryCommands, RefusesUnknownActionsAfterThePathChecks) {
    LibraryHome home;
    ASSERT_EQ(write("a.json", node_text("n1", "One")), "null");
    EXPECT_EQ(edit(edit_request("delete", "a.json")), kUnknownLibraryAction);
    EXPECT_EQ(edit(edit_request("delete", "../a.json")), kInvalidLibraryPath);
    EXPECT_EQ(edit(edit_request("delete", "basic/a.json")), kSystemGroupReadOnly);
    EXPECT_TRUE(fs::exists(home.library + "/a.json"));
    EXPECT_NE(edit(R"({"action":"write"})").find("path"), std::string::npos);
}

TEST(LibraryCommands, CachesAnAccountsCopyBesideTheLibrary) {
    LibraryHome home;
    const std::string key(64, 'A');
    auto cache = [&](const std::string& k, const std::string& contents) {
        auto outcome = run(prepare_library_cache_account, "library_cache_account",
                           nlohmann::json{{"key", k}, {"contents", contents}}.dump());
        return outcome ? outcome->body : outcome.error();
    };
    EXPECT_EQ(cache(std::string(63, 'a'), "x"), kInvalidCacheKey);
    EXPECT_EQ(cache(std::string(63, 'a') + "g", "x"), kInvalidCacheKey);
    EXPECT_FALSE(fs::exists(home.home));
    EXPECT_EQ(cache(key, "first"), "null");
    EXPECT_EQ(cache(key, "second, not JSON"), "null");
    EXPECT_EQ(read_file(home.home + "/cloud-libraries/" + key + ".json"), "second, not JSON");
    EXPECT_EQ(sorted(fs::exists(home.library) ? std::vector<std::string>{"x"} : std::vector<std::string>{}),
              std::vector<std::string>{});
}

}  // namespace
