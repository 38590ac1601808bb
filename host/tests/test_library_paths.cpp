/*
 * Checks the rules for library paths and node identities: first the purely textual ones on
 * splitting, extensions, groups and titles, then the resolving functions on a real folder tree
 * with links. Failures are compared with the exact message constants, so a path must be refused
 * for the expected reason and not merely refused.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "file_test_support.hpp"
#include "library/library_paths.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

// Success maps to an empty string, so one EXPECT_EQ can cover both outcomes and prints the message
// when a call fails unexpectedly.
std::string error_of(const Result<std::string>& result) { return result ? "" : result.error(); }

TEST(LibraryPaths, SplitsValidPathsAndRefusesInvalidParts) {
    struct Case {
        std::string path;
        bool valid;
    };
    // Each part is judged by itself: it may not be empty, start with a dot, or end with a dot or
    // space. The control character U+0085 is refused although it takes two bytes, while the
    // no-break space U+00A0 is allowed. Literals such as "\x7f" "b" are split because the hex
    // escape would otherwise swallow the b.
    const Case cases[] = {
        {"a/b.json", true},        {"文件夹/节点.json", true}, {"a b/c", true},
        {"", false},               {"a//b.json", false},        {"/a.json", false},
        {"a/", false},             {".a/b.json", false},        {"a./b.json", false},
        {"a /b.json", false},      {"x?.json", false},          {"a\\b.json", false},
        {"a\tb/x.json", false},    {"..", false},               {"a/../b", false},
        {"a:b", false},            {"a*b", false},              {"a\"b", false},
        {"a<b", false},            {"a>b", false},              {"a|b", false},
        {"a\x7f" "b", false},      {"a\xc2\x85" "b", false},   {"a\xc2\xa0" "b", true},
    };
    for (const auto& c : cases) {
        auto parts = split_library_path(c.path);
        EXPECT_EQ(parts.ok(), c.valid) << c.path;
        if (!parts) EXPECT_EQ(parts.error(), kInvalidLibraryPath);
    }
    EXPECT_EQ(*split_library_path("a/b/c.json"), (std::vector<std::string>{"a", "b", "c.json"}));
}

TEST(LibraryPaths, TellsNodeFilesBySystemGroupAndExtension) {
    EXPECT_TRUE(has_json_extension("a.json"));
    EXPECT_TRUE(has_json_extension("a.JSON"));
    EXPECT_TRUE(has_json_extension("a.b.Json"));
    EXPECT_FALSE(has_json_extension("a.txt"));
    EXPECT_FALSE(has_json_extension("json"));
    EXPECT_FALSE(has_json_extension("a.jsonx"));

    // The first part of the path decides, whatever its case, and it must match whole: "basics" is
    // not enough, nor is "basic" further down.
    EXPECT_TRUE(is_system_group("Basic"));
    EXPECT_TRUE(is_system_group("BASIC/x.json"));
    EXPECT_TRUE(is_system_group("basic/a/b"));
    EXPECT_FALSE(is_system_group("basics/x.json"));
    EXPECT_FALSE(is_system_group("x/basic"));
    EXPECT_FALSE(is_system_group(""));
}

TEST(LibraryPaths, ReservesBuiltinIdsAndTitlesWhateverTheSpelling) {
    // Built-in ids are compared with case, unlike titles, and leading byte order marks are
    // skipped, even two of them. Text that is not a JSON object is simply not built in.
    EXPECT_TRUE(is_builtin_node_text(R"({"id":"source","title":"x"})"));
    EXPECT_TRUE(is_builtin_node_text("\xEF\xBB\xBF\xEF\xBB\xBF{\"id\":\"table\"}"));
    EXPECT_FALSE(is_builtin_node_text(R"({"id":"Source"})"));
    EXPECT_FALSE(is_builtin_node_text(R"({"id":"sources"})"));
    EXPECT_FALSE(is_builtin_node_text("not json"));
    EXPECT_FALSE(is_builtin_node_text(R"(["source"])"));

    const auto& reserved = reserved_title_keys();
    EXPECT_EQ(reserved.size(), 18u);
    for (const char* title : {"  data SOURCE\t", "数据源", "\xEF\xBB\xBF" "Output\xE3\x80\x80", "FILTER records"})
        EXPECT_TRUE(reserved.count(title_key(title))) << title;
    // Trimming applies to the ends alone; the doubled space inside stays, so this key differs from
    // "data source".
    EXPECT_FALSE(reserved.count(title_key("Data  Source")));
    // Full case mapping: the capital sharp s and the Greek final sigma.
    EXPECT_EQ(title_key("STRASSE \xE1\xBA\x9E"), "strasse \xC3\x9F");
    // A sigma standing alone becomes the ordinary small sigma, since the final form needs a letter
    // before it.
    EXPECT_EQ(title_key(" \xCE\xA3 "), "\xCF\x83");

    auto identity = read_definition_identity("\xEF\xBB\xBF{\"id\":\"n1\",\"title\":\" Mine \"}");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->id, "n1");
    EXPECT_EQ(identity->title_key, "mine");
    // Both fields are required, and a title that is not a string counts as a failure, not as an
    // empty title.
    EXPECT_FALSE(read_definition_identity(R"({"id":"n1","title":5})"));
    EXPECT_FALSE(read_definition_identity(R"({"title":"x"})"));
}

TEST(LibraryPaths, ResolvesOnlyInsideTheLibraryWithoutFollowingLinks) {
    TempFolder folder;
    const std::string root = folder / "lib";
    ::mkdir(root.c_str(), 0777);
    ::mkdir((root + "/A").c_str(), 0777);
    ::mkdir((folder / "outside").c_str(), 0777);
    ::mkdir((folder / "lib2").c_str(), 0777);
    write_file(root + "/file.json", "{}");
    ::symlink((folder / "outside").c_str(), (root + "/lnk").c_str());
    ::symlink("A", (root + "/alias").c_str());

    // The folder A has to exist, but x.json does not, so a path for a new file can be resolved.
    EXPECT_EQ(error_of(resolve_node_file(root, "A/x.json")), "");
    EXPECT_EQ(*resolve_node_file(root, "A/x.json"), root + "/A/x.json");
    EXPECT_EQ(error_of(resolve_node_file(root, "x.txt")), kNodeFileExtension);
    EXPECT_EQ(error_of(resolve_node_file(root, "x")), kNodeFileExtension);
    EXPECT_EQ(error_of(resolve_node_file(root, "lnk/x.json")), kOutsideLibrary);
    // This link leads to a folder within the library and is refused all the same: links are
    // rejected as such, not by their target.
    EXPECT_EQ(error_of(resolve_node_file(root, "alias/x.json")), kOutsideLibrary);
    // Folder names are matched with case here, so "a" does not find "A" and the system reports a
    // missing entry. This expects a case-sensitive file system.
    EXPECT_EQ(error_of(resolve_node_file(root, "a/x.json")).find("(os error 2)") != std::string::npos, true);
    EXPECT_EQ(error_of(resolve_node_file(root, "file.json/x.json")), kNotLibraryFolder);
    // A sibling whose name starts like the library is not inside it.
    EXPECT_EQ(error_of(ensure_inside_library(folder / "lib2", root)), kOutsideLibrary);

    EXPECT_EQ(error_of(resolve_library_folder(root, {"B", "C"}, true)), "");
    // The folders were created by the call before; resolving them again with creation on returns
    // the same path without an error.
    EXPECT_EQ(*resolve_library_folder(root, {"B", "C"}, true), root + "/B/C");
    // The link must be noticed before anything is created, or D would appear in the outside
    // folder, which the last check expects to be empty.
    EXPECT_EQ(error_of(resolve_library_folder(root, {"lnk", "D"}, true)), kOutsideLibrary);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"lib", "lib2", "outside"}));
    EXPECT_TRUE(fs::is_empty(folder / "outside"));
}

}  // namespace
