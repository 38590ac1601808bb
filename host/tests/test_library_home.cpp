/*
 * Runs library_home() and open_library_folder() against folder trees built for each test and
 * checks what ends up on disk. The migration tests fill an older library through put(), open the
 * library, and compare the copied result with a tree() listing. An existing new library stops any
 * further copying, so a test that wants a second run must remove that folder first or have the
 * earlier run fail. LibraryHome and MigrationHome differ in the home variable they leave set: an
 * absolute path for the first, a relative and therefore ignored one for the second.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_test_support.hpp"
#include "library/library_home.hpp"
#include "library_test_support.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

// Every entry below a folder as "path" or "path/" for folders, sorted.
std::vector<std::string> tree(const std::string& root) {
    std::vector<std::string> entries;
    // The iterator does not descend into symbolic links by default, so a linked folder appears as
    // a single entry without its contents.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string relative = fs::relative(it->path(), root).string();
        // is_directory() follows links, so without the is_symlink() test a link to a folder would
        // be listed with a slash, like a real folder.
        entries.push_back(it->is_directory() && !it->is_symlink() ? relative + "/" : relative);
    }
    // Directory order is unspecified, so the listing is sorted by bytes: upper case comes before
    // lower case, and "a-2.json" before "a.json" because '-' is below '.'. Expected lists must use
    // this order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A library home that the migration applies to: the profile folder's
// ".vellicor", with an older library in the local data folder.
struct MigrationHome : LibraryHome {
    // Members are initialised after the base class, so this value takes over from the absolute
    // home. Being relative it is not accepted, and the profile folder is used instead.
    ScopedVariable relative_home{"VELLICOR_LIBRARY_HOME", "relative/home"};
    std::string data = root / "data/com.vellicor.editor";
    std::string older = root / "data/com.vellicor.editor/node-library";
    std::string new_home = root / "profile/.vellicor";
    std::string new_library = root / "profile/.vellicor/node-library";

    MigrationHome() { fs::create_directories(older); }
    void put(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(older + "/" + path).parent_path());
        write_file(older + "/" + path, text);
    }
};

TEST(LibraryHome, ChoosesTheHomeFromTheVariableOrTheProfile) {
    LibraryHome home;
    EXPECT_EQ(*library_home(), home.home);
    {
        // The block limits the relative value's lifetime; open_library_folder() further down needs
        // the absolute home again.
        ScopedVariable relative("VELLICOR_LIBRARY_HOME", "relative");
        EXPECT_EQ(*library_home(), home.root / "profile/.vellicor");
    }
    // An absolute home is created empty; no older library is looked for.
    fs::create_directories(home.root / "data/com.vellicor.editor/node-library");
    write_file(home.root / "data/com.vellicor.editor/node-library/a.json", "{}");
    auto opened = open_library_folder();
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, home.library);
    EXPECT_TRUE(fs::is_empty(home.library));

    // A plain file there counts as the library.
    LibraryHome other;
    fs::create_directories(other.home);
    write_file(other.library, "x");
    EXPECT_EQ(*open_library_folder(), other.library);
}

TEST(LibraryHome, MigratesAnOlderLibraryOnce) {
    MigrationHome home;
    // Both nodes are stored as a.json, one at the top and one in Basic. Migration lifts the
    // contents of Basic to the top, so the two names collide there and one copy becomes a-2.json.
    const std::string a = node_text("a1", "A"), basic_a = node_text("a2", "Basic A");
    home.put("a.json", a);
    home.put("Basic/a.json", basic_a);
    home.put("Basic/sub/x.json", node_text("x", "X"));
    home.put("B.JSON", node_text("b1", "B"));
    home.put("Basic/B.JSON", node_text("b2", "Basic B"));
    // The entries from here on must not be copied: a built-in node, hidden names, another
    // extension, a pipe, and links to a file and a folder outside.
    home.put("source.json", node_text("source", "Data Source"));
    home.put(".h.json", node_text("h", "H"));
    home.put(".hidden/y.json", node_text("y", "Y"));
    home.put("note.txt", "text");
    ::mkfifo((home.older + "/pipe.json").c_str(), 0666);
    TempFolder elsewhere;
    write_file(elsewhere / "linked.json", node_text("l", "L"));
    ::symlink((elsewhere / "linked.json").c_str(), (home.older + "/linked.json").c_str());
    ::symlink(elsewhere.path().c_str(), (home.older + "/linked-folder").c_str());
    const auto before = tree(home.older);

    auto opened = open_library_folder();
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, home.new_library);
    // Basic/sub/x.json arrives as sub/x.json, and the second B.JSON arrives as B-2.json with its
    // extension in lower case.
    EXPECT_EQ(tree(home.new_library),
              (std::vector<std::string>{"B-2.json", "B.JSON", "a-2.json", "a.json", "sub/", "sub/x.json"}));
    // Which a.json keeps the plain name is left open, so both sides are sorted and compared as
    // sets of contents.
    std::vector<std::string> copies{read_file(home.new_library + "/a.json"), read_file(home.new_library + "/a-2.json")};
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> originals{a, basic_a};
    std::sort(originals.begin(), originals.end());
    EXPECT_EQ(copies, originals);
    EXPECT_EQ(tree(home.older), before);
    // Listing the whole home also shows that nothing besides the library stays behind.
    EXPECT_EQ(tree(home.new_home), (std::vector<std::string>{"node-library/", "node-library/B-2.json",
                                                              "node-library/B.JSON", "node-library/a-2.json",
                                                              "node-library/a.json", "node-library/sub/",
                                                              "node-library/sub/x.json"}));

    // Once there, the library is not migrated again.
    home.put("late.json", node_text("late", "Late"));
    ASSERT_TRUE(open_library_folder());
    EXPECT_FALSE(fs::exists(home.new_library + "/late.json"));
}

TEST(LibraryHome, FollowsAPointerFileOnlyWhenItHoldsOneAbsoluteFolderPath) {
    MigrationHome home;
    home.put("default.json", node_text("d", "D"));
    TempFolder pointed;
    write_file(pointed / "pointed.json", node_text("p", "P"));
    struct Case {
        std::string pointer;
        std::string expected;
    };
    // Whitespace around the JSON string is accepted. A byte order mark, a second value, a relative
    // path, a number or a missing folder makes the pointer count for nothing, and the older
    // library is migrated instead.
    const Case cases[] = {
        {" \t\r\n" + nlohmann::json(pointed.path()).dump() + "\n", "pointed.json"},
        {nlohmann::json(pointed.path()).dump(), "pointed.json"},
        {"\xEF\xBB\xBF" + nlohmann::json(pointed.path()).dump(), "default.json"},
        {"\"relative/folder\"", "default.json"},
        {"5", "default.json"},
        {nlohmann::json(pointed.path()).dump() + " \"x\"", "default.json"},
        {nlohmann::json(pointed / "missing").dump(), "default.json"},
    };
    for (const auto& c : cases) {
        write_file(home.data + "/node-library-path.json", c.pointer);
        // Without this, the library from the previous case would still be there and no migration
        // would run.
        fs::remove_all(home.new_library);
        ASSERT_TRUE(open_library_folder());
        EXPECT_EQ(tree(home.new_library), std::vector<std::string>{c.expected}) << c.pointer;
    }
}

TEST(LibraryHome, AFailedMigrationLeavesNothingAndIsTriedAgain) {
    MigrationHome home;
    home.put("a.json", node_text("a", "A"));
    home.put("locked.json", node_text("l", "L"));
    ::chmod((home.older + "/locked.json").c_str(), 0);
    fs::create_directories(home.new_home);
    // The child runs as another user and must be able to enter and write these folders; otherwise
    // it would fail on a folder and not on the locked file.
    for (auto folder : {home.root.path(), home.root / "profile", home.new_home, home.root / "data", home.data, home.older})
        ::chmod(folder.c_str(), 0777);
    std::string why;
    // Permission bits do not stop root, so the attempt is made in a child that gives up its
    // privileges, while the test process keeps its own.
    auto outcome = run_in_child(become_unprivileged, [&] {
        auto opened = open_library_folder();
        return opened ? std::string("opened") : opened.error();
    }, why);
    if (!outcome) GTEST_SKIP() << why;
    if (*outcome == "opened") GTEST_SKIP() << "the file could be read all the same";
    // rfind with position 0 is a prefix test, so the message may continue after the system error.
    EXPECT_EQ(outcome->rfind("无法迁移本机节点库：Permission denied (os error 13)", 0), 0u) << *outcome;
    EXPECT_FALSE(fs::exists(home.new_library));
    for (const auto& name : tree(home.new_home)) EXPECT_NE(name.rfind(".tmp", 0), 0u) << name;

    ::chmod((home.older + "/locked.json").c_str(), 0644);
    // Had the failed run left a library folder, this call would accept it as it was and
    // locked.json would be absent.
    ASSERT_TRUE(open_library_folder());
    EXPECT_EQ(tree(home.new_library), (std::vector<std::string>{"a.json", "locked.json"}));
}

}  // namespace
