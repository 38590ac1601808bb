/*
 * Checks path text, the project text rules, the reader and the file writers against real folders,
 * pipes, links and mounts. The project tests share one accepted text and one foreign but
 * well-formed text, and error_of turns a Status into its message, or into an empty string on
 * success, so one comparison covers both outcomes. Writer tests take a file's identity before the
 * call and compare inode and mode after it, which tells a replaced file from a rewritten one.
 * Steps that could block, or that change user or mount state, run in a child process that hands
 * back a single string.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <sys/inotify.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "file_test_support.hpp"
#include "main/json_text.hpp"
#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "platform/files.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;
using namespace std::string_literals;

namespace {

const std::string kProject = R"({"format":"vellicor","version":1,"name":"p","nodes":[],"edges":[],"templates":[]})";
// Well-formed JSON with another format value, so it passes the parse and is turned down only by
// the format check.
const std::string kNodeFile = R"({"format":"vellicor-node","version":1,"title":"n"})";
const std::string kBom = "\xEF\xBB\xBF";
const std::string kNotJson = "项目文件不是有效的 JSON。";
// The limit counts the outermost object too: that object plus 126 nested arrays makes 127 levels
// and passes, one more array fails.
const std::string kTooDeep = "项目文件的嵌套超过 127 层。";
const std::regex kTempName(R"(\.tmp[A-Za-z0-9]{6})");

std::string error_of(const Status& status) { return status ? "" : status.error(); }

// Looks at the prefix alone, so a leftover with an odd suffix counts as well; rfind from position
// 0 can match only at the start of the name.
bool has_temp_files(const TempFolder& folder) {
    for (const auto& name : folder.names())
        if (name.rfind(".tmp", 0) == 0) return true;
    return false;
}

// Records every entry created or moved into a folder while it lives.
class FolderWatch {
public:
    // Watching starts here, so files made before construction are not reported. IN_NONBLOCK is
    // what lets events() return when the queue is empty instead of waiting for the next change.
    explicit FolderWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_DELETE);
    }
    ~FolderWatch() { ::close(fd_); }
    // Drains the queue: a second call returns only what happened since the first.
    std::vector<std::string> events() {
        std::vector<std::string> names;
        // The kernel writes inotify_event records straight into this buffer and the loop below
        // reads them through a cast pointer, so the bytes need that type's alignment.
        alignas(inotify_event) char buffer[8192];
        ssize_t got;
        // An empty queue makes the nonblocking read return -1, which ends the loop just as 0
        // would.
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                // An event about the watched folder itself has len 0 and no name bytes behind it;
                // it is still recorded, as an empty name, so the list is empty only if nothing
                // happened.
                names.push_back(event->len ? event->name : "");
                // Records differ in size: len covers the name with its NUL padding, so the next
                // record starts at the header size plus len.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd_;
};

// The child arms a 20 second alarm before it runs the step. A step that blocks is killed by
// SIGALRM and comes back as a "child failed" text that matches no expected message, so the test
// run itself does not hang.
std::string run_guarded_by_alarm(const std::function<std::string()>& step) {
    std::string why;
    auto out = run_in_child([](std::string&) { ::alarm(20); return true; }, step, why);
    return out ? *out : "child failed: " + why;
}

}  // namespace

TEST(PathText, DebugForm) {
    EXPECT_EQ(debug_path("/a/b.vellicor"), "\"/a/b.vellicor\"");
    EXPECT_EQ(debug_path("/q\"b\\c\td\ne\rf"), R"("/q\"b\\c\td\ne\rf")");
    // Control characters are written as hex code points without leading zeros, but NUL has the
    // short form. The s suffix keeps the NUL: without it the literal would end there and add
    // nothing.
    EXPECT_EQ(debug_path("a\x01\x1f\x7f"s + "\0"s), R"("a\u{1}\u{1f}\u{7f}\0")");
    // C2 85 is the control character U+0085, so it is escaped by code point although it is valid
    // UTF-8; printable characters outside ASCII stay as they are.
    EXPECT_EQ(debug_path("\xC2\x85|\xC3\xA9|项目"), "\"\\u{85}|\xC3\xA9|项目\"");
    // Bytes that form no valid character are shown one by one in upper-case hex. E2 82 is a
    // sequence cut off by the y, and C0 80 is an overlong NUL that must not turn into the short
    // NUL form.
    EXPECT_EQ(debug_path("x\xFF\xE2\x82y\xC0\x80"), R"("x\xFF\xE2\x82y\xC0\x80")");
}

TEST(PathText, PiecesOfAPath) {
    struct Case {
        std::string path;
        // nullopt says the path has no parent at all, as for the root; an empty string is the
        // parent of a bare name such as plan.json.
        std::optional<std::string> parent;
        std::string name;
        bool extension;
    };
    // Repeated and trailing slashes drop out, so "/a//b/" splits into "/a" and "b". A leading dot
    // starts no extension, but a final dot does: "name." has one, even though it is empty.
    const std::vector<Case> cases = {
        {"/a/b/plan.vellicor", "/a/b", "plan.vellicor", true},
        {"/plan", "/", "plan", false},
        {"//plan", "/", "plan", false},
        {"/a//b/", "/a", "b", false},
        {"plan.json", "", "plan.json", true},
        {"/a/.hidden", "/a", ".hidden", false},
        {"/a/.hidden.x", "/a", ".hidden.x", true},
        {"/a/name.", "/a", "name.", true},
        {"/a/..", "/a", "..", false},
        {"/", std::nullopt, "", false},
        {"", std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parent_folder(c.path), c.parent) << c.path;
        EXPECT_EQ(file_name(c.path), c.name) << c.path;
        EXPECT_EQ(has_extension(c.path), c.extension) << c.path;
    }
    // An empty folder adds no slash, since "/x" would turn a relative name into an absolute one;
    // the root adds no second slash.
    EXPECT_EQ(join_path("", "x"), "x");
    EXPECT_EQ(join_path("/", "x"), "/x");
    EXPECT_EQ(join_path("/a", "x"), "/a/x");
}

TEST(PathText, Utf8) {
    EXPECT_TRUE(is_utf8("plain 项目 \xF0\x9F\x98\x80"));
    // In order: an overlong slash, a surrogate half, a value above U+10FFFF, a lone continuation
    // byte, a sequence cut short, and a byte that UTF-8 does not use. The "a" in front puts each
    // of them behind valid text.
    for (const std::string bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE2\x82", "\xFE"})
        EXPECT_FALSE(is_utf8("a" + bad)) << testing::PrintToString(bad);
}

TEST(SystemErrors, TextCarriesTheErrorNumber) {
    auto missing = platform::canonical_path("/nonexistent-vellicor-path");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().not_found());
    EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");
    // An error made from words alone gets no number appended.
    EXPECT_EQ(platform::OsError::described("plain words").text(), "plain words");
}

TEST(ValidateProjectText, TextForms) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The object is level 1 and the 126 arrays reach level 127, the deepest that passes; deep_bad
    // goes to 128.
    const std::string deep_ok = R"({"format":"vellicor","version":1,"x":)" + std::string(126, '[') + std::string(126, ']') + "}";
    const std::string deep_bad = R"({"format":"vellicor","version":1,"x":)" + std::string(127, '[') + std::string(127, ']') + "}";
    // Byte order marks are skipped only at the very start, however many there are; after a space
    // the mark is a stray character. A no-break space is not JSON white space, and a NUL after the
    // project counts as trailing content. Depth is judged while reading: 128 brackets followed by
    // a wrong closer report the depth, while with 127 the wrong closer is reached first.
    const std::vector<Case> cases = {
        {kProject, ""},
        {kBom + kBom + " \n" + kProject, ""},
        {kBom + kProject + "\n", ""},
        {" " + kBom + kProject, kNotJson},
        {"\xC2\xA0" + kProject, kNotJson},
        {kProject + " " + kProject, kNotJson},
        {kProject + "\0"s, kNotJson},
        {"", kNotJson},
        {kBom, kNotJson},
        {deep_ok, ""},
        {deep_bad, kTooDeep},
        {std::string(128, '[') + std::string(128, ']'), kTooDeep},
        {std::string(128, '[') + "}" + std::string(127, ']'), kTooDeep},
        {std::string(127, '[') + "}" + std::string(127, ']'), kNotJson},
        {kNodeFile, "文件不是 Vellicor 项目。"},
        {R"({"format":"vellicor","version":2.0})", "不支持的项目文件版本（文件 / 支持）：2 / 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(validate_project_text(c.text)), c.expected) << c.text.substr(0, 60);
}

// Texts that the page's project reader judges alike (its test reads the same table).
TEST(ValidateProjectText, SharedLimitTable) {
    std::ifstream file(VELLICOR_SOURCE_DIR "/frontend/src/document/fixtures/project-text-limits.json");
    std::stringstream contents;
    contents << file.rdbuf();
    const vellicor::json table = vellicor::json::parse(contents.str());
    // Expands markers with a count: in "$NEST(3)" the marker is 6 characters long and the
    // parenthesis closes at 7, so one digit is read and all 8 characters become "[[[]]]". The
    // search starts again from the front each time, so make must not return text that holds the
    // marker, or the loop would not end.
    const auto repeat = [](const std::string& text, const std::string& marker, const std::function<std::string(int)>& make) {
        std::string result = text;
        for (auto at = result.find(marker); at != std::string::npos; at = result.find(marker)) {
            const auto close = result.find(')', at);
            const int count = std::stoi(result.substr(at + marker.size(), close - at - marker.size()));
            result.replace(at, close + 1 - at, make(count));
        }
        return result;
    };
    // Resumes behind the inserted text, so a replacement that contains the searched text is not
    // expanded again.
    const auto replace_all = [](std::string text, const std::string& from, const std::string& to) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
        return text;
    };
    // An empty table would let the loop below pass without checking anything.
    ASSERT_GE(table["cases"].size(), 20u);
    for (const auto& entry : table["cases"]) {
        // The project goes in first, so a $NAME inside it is filled by the next step.
        std::string text = replace_all(entry["text"].get<std::string>(), "$PROJECT", table["project"].get<std::string>());
        text = replace_all(text, "$NAME", entry.value("nameText", std::string("p")));
        text = repeat(text, "$NEST(", [](int n) { return std::string(n, '[') + std::string(n, ']'); });
        text = repeat(text, "$OPEN(", [](int n) { return std::string(n, '['); });
        // A null message in the table means the text is accepted, which error_of reports as an
        // empty string.
        const std::string expected = entry["message"].is_null() ? "" : entry["message"].get<std::string>();
        EXPECT_EQ(error_of(validate_project_text(text)), expected) << entry["name"].get<std::string>();
    }
}

TEST(ReadProjectFile, ReturnsTheTextAsRead) {
    TempFolder folder;
    // The check skips the marks and spaces, but the reader hands them back: what is returned is
    // the file's text, not the checked part of it.
    const std::string text = kBom + kBom + "  " + kProject;
    write_file(folder / "p.vellicor", text);
    auto read = read_project_file(folder / "p.vellicor");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, text);
}

TEST(ReadProjectFile, Failures) {
    TempFolder folder;
    ::mkfifo((folder / "pipe").c_str(), 0600);
    ::mkdir((folder / "dir").c_str(), 0700);
    write_file(folder / "bad.json", "{");
    write_file(folder / "node.json", kNodeFile);
    // Each file is named after its first bad byte in decimal, so C0 gives utf8-192. The cast
    // matters where char is signed: without it the number would be negative. Apart from those
    // bytes the text is valid JSON.
    for (const std::string bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
        write_file(folder / ("utf8-" + std::to_string(static_cast<unsigned char>(bad[0]))), "{\"name\":\"" + bad + "\"}");

    struct Case {
        std::string name;
        std::string expected;
    };
    // The utf8 files give the reading error and not kNotJson, so the encoding is judged ahead of
    // the JSON. The pipe's message has no error number because it is refused for its type, not by
    // a failed system call.
    const std::vector<Case> cases = {
        {"missing", "无法读取项目：No such file or directory (os error 2)"},
        {"dir", "无法读取项目：Is a directory (os error 21)"},
        {"pipe", "无法读取项目：not a regular file"},
        {"bad.json", kNotJson},
        {"node.json", "文件不是 Vellicor 项目。"},
        {"utf8-192", "无法读取项目：stream did not contain valid UTF-8"},
        {"utf8-237", "无法读取项目：stream did not contain valid UTF-8"},
        {"utf8-244", "无法读取项目：stream did not contain valid UTF-8"},
        {"utf8-255", "无法读取项目：stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        // In a child with an alarm: a pipe must never block the read.
        EXPECT_EQ(run_guarded_by_alarm([&] {
                      auto read = read_project_file(path);
                      return read ? "read" : read.error();
                  }),
                  c.expected)
            << c.name;
    }
}

TEST(WriteTempSibling, NamesAndPlaces) {
    TempFolder folder;
    auto temp = write_temp_sibling(folder / "p.vellicor", "bytes");
    ASSERT_TRUE(temp) << temp.error();
    // A rename works only within one file system, so the temporary file has to lie in the target's
    // own folder.
    EXPECT_EQ(parent_folder(temp->path), folder.path());
    EXPECT_TRUE(std::regex_match(std::string(file_name(temp->path)), kTempName)) << temp->path;
    EXPECT_EQ(read_file(temp->path), "bytes");

    std::set<std::string> seen;
    // The argument runs through 1 to 8 (attempt 1 gives 2, attempt 8 gives 1), and the shape of
    // the name must not depend on it.
    for (int attempt = 1; attempt <= 200; ++attempt) {
        std::string name = random_temp_name(attempt % 8 + 1);
        EXPECT_TRUE(std::regex_match(name, kTempName)) << name;
        seen.insert(name);
    }
    // Six characters out of 62 give about 57 billion names, so even draws hardly ever repeat
    // within 200; the bound leaves room for a few.
    EXPECT_GT(seen.size(), 195u);

    // Neither path has a parent, by the same rule as in PiecesOfAPath, so there is no folder to
    // write into and the message carries no system error.
    EXPECT_EQ(error_of(write_temp_sibling("/", "x").failure()), "无法确定项目所在的文件夹。");
    EXPECT_EQ(error_of(write_temp_sibling("", "x").failure()), "无法确定项目所在的文件夹。");
}

TEST(WriteTempSibling, TakenNamesAreSkipped) {
    TempFolder folder;
    write_file(folder / ".tmpAAAAAA", "someone else's");
    int calls = 0;
    // The name source is passed in, which makes collisions repeatable: attempts count from 1, the
    // first two hit the existing file and the third is free. The contents checked below show that
    // a taken name is passed over without being opened for writing.
    auto temp = detail::write_temp_sibling(folder / "p", "mine", std::nullopt, [&](int attempt) {
        ++calls;
        EXPECT_EQ(attempt, calls);
        return attempt < 3 ? ".tmpAAAAAA" : ".tmpBBBBBB";
    });
    ASSERT_TRUE(temp) << temp.error();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(read_file(folder / ".tmpAAAAAA"), "someone else's");
    EXPECT_EQ(read_file(folder / ".tmpBBBBBB"), "mine");
}

TEST(WriteTempSibling, GivesUpAfterAllAttempts) {
    TempFolder folder;
    write_file(folder / ".tmpAAAAAA", "");
    int calls = 0;
    // This source offers the same taken name every time, so only the limit on attempts can end the
    // call.
    auto temp = detail::write_temp_sibling(folder / "p", "x", std::nullopt, [&](int) {
        ++calls;
        return ".tmpAAAAAA";
    });
    EXPECT_EQ(calls, 65536);
    // The message names the folder, since the failure belongs to no single temporary name.
    EXPECT_EQ(error_of(temp.failure()), "无法创建文件：too many temporary files exist at path \"" + folder.path() + "\"");
}

TEST(WriteTempSibling, CreationErrorNamesTheTemporaryPath) {
    TempFolder folder;
    // The error gives the temporary path and not the target, because that is the file whose
    // creation failed.
    auto temp = write_temp_sibling(folder / "missing/p", "x");
    ASSERT_FALSE(temp);
    const std::regex expected("无法创建文件：No such file or directory \\(os error 2\\) at path \"" + folder.path() +
                              "/missing/\\.tmp[A-Za-z0-9]{6}\"");
    EXPECT_TRUE(std::regex_match(temp.error(), expected)) << temp.error();
}

TEST(WriteTempSibling, ModesTheFileSystemCannotKeepDoNotStopTheWrite) {
    // EPERM, ENOSYS and EOPNOTSUPP say that the file system cannot hold the mode, and the bytes
    // are kept without it. Other errors, such as EIO, are real write failures.
    struct Case {
        int error;
        bool written;
    } cases[] = {{EPERM, true}, {ENOSYS, true}, {EOPNOTSUPP, true}, {EIO, false}, {EROFS, false}};
    for (const auto& c : cases) {
        TempFolder folder;
        int calls = 0;
        // The injected step stands in for setting the mode and fails with the case's error. One
        // call is expected either way: the failure is not answered by another try under a new
        // name.
        auto temp = detail::write_temp_sibling(
            folder / "p", "mine", 0640u, random_temp_name, [&](platform::File&, unsigned permissions) -> platform::OsStatus {
                ++calls;
                EXPECT_EQ(permissions, 0640u);
                return platform::OsError::system(c.error);
            });
        EXPECT_EQ(calls, 1) << c.error;
        if (c.written) {
            ASSERT_TRUE(temp) << c.error << ": " << temp.error();
            EXPECT_EQ(read_file(temp->path), "mine");
        } else {
            ASSERT_FALSE(temp) << c.error;
            const std::regex expected("无法写入项目：.* \\(os error " + std::to_string(c.error) + "\\) at path \"" +
                                      folder.path() + "/\\.tmp[A-Za-z0-9]{6}\"");
            EXPECT_TRUE(std::regex_match(temp.error(), expected)) << temp.error();
            // A failed write has to take its temporary file away, or each failed save would leave
            // one behind in the user's folder.
            EXPECT_FALSE(has_temp_files(folder)) << c.error;
        }
    }
}

TEST(SaveExistingProject, SavesAgainOnAFatFileSystem) {
    TempFolder folder;
    std::string why;
    // Declared after folder, so it is destroyed first, while the folder it is mounted on still
    // exists. Mounting needs rights the test run may lack, hence the skip.
    FatMount fat(folder.path(), why);
    if (!fat.mounted()) GTEST_SKIP() << why;
    const std::string path = fat.path() + "/plan.vellicor";
    ASSERT_TRUE(create_file_atomic(path, kProject));
    const std::string edited = R"({"format":"vellicor","version":1,"name":"q","nodes":[],"edges":[],"templates":[]})";
    // The file now exists, so this save has permission bits to carry over, which FAT cannot store;
    // the save must succeed all the same.
    EXPECT_EQ(error_of(save_existing_project(path, edited)), "");
    EXPECT_EQ(read_file(path), edited);
    EXPECT_EQ(error_of(replace_file_atomic(fat.path() + "/reply.json", "{}")), "");
    EXPECT_EQ(read_file(fat.path() + "/reply.json"), "{}");
}

TEST(AtomicWriters, ReplaceCreatesAndReplaces) {
    TempFolder folder;
    const std::string path = folder / "ready.json";
    ASSERT_TRUE(replace_file_atomic(path, "first"));
    EXPECT_EQ(read_file(path), "first");
    const auto before = identity_of(path);
    ASSERT_TRUE(replace_file_atomic(path, ""));
    EXPECT_EQ(read_file(path), "");
    // A new inode shows that another file took the name. A reader that had the old one open keeps
    // its complete contents.
    EXPECT_NE(identity_of(path).inode, before.inode);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"ready.json"});
}

TEST(AtomicWriters, ReplaceKeepsPermissionBits) {
    TempFolder folder;
    // 0444 works because a rename needs write permission on the folder and not on the file it
    // replaces. The names show the mode in decimal: 0600 gives m384.
    for (unsigned mode : {0600u, 0640u, 0444u, 0755u}) {
        const std::string path = folder / ("m" + std::to_string(mode));
        write_file(path, "old");
        ::chmod(path.c_str(), mode);
        ASSERT_TRUE(replace_file_atomic(path, "new"));
        EXPECT_EQ(identity_of(path).mode, mode);
        EXPECT_EQ(read_file(path), "new");
    }
    // Special bits never carry over.
    const std::string special = folder / "special";
    write_file(special, "old");
    ::chmod(special.c_str(), 04755);
    ASSERT_TRUE(replace_file_atomic(special, "new"));
    EXPECT_EQ(identity_of(special).mode, 0755u);
}

TEST(AtomicWriters, CreateNeverReplaces) {
    TempFolder folder;
    const std::string path = folder / "copy.vellicor";
    ASSERT_TRUE(create_file_atomic(path, kProject));
    EXPECT_EQ(read_file(path), kProject);
    const auto before = identity_of(path);
    // The refusal must leave the first file as it was, which the contents and identity compared
    // below confirm.
    EXPECT_EQ(error_of(create_file_atomic(path, "other")), "无法另存为项目：File exists (os error 17)");
    EXPECT_EQ(read_file(path), kProject);
    EXPECT_EQ(identity_of(path), before);
    ::symlink("nowhere", (folder / "dangling").c_str());
    // The link points nowhere, so a check that follows links would call the name free; the name is
    // taken all the same and must be refused.
    EXPECT_EQ(error_of(create_file_atomic(folder / "dangling", "x")), "无法另存为项目：File exists (os error 17)");
    EXPECT_FALSE(has_temp_files(folder));
}

TEST(AtomicWriters, LinkFallbackNeverReplaces) {
    TempFolder folder;
    write_file(folder / "a", "A");
    write_file(folder / "taken", "T");
    // link fails when the new name exists, whereas a plain rename would replace it. The old name
    // may go only after the link is made, or a refusal would lose the file.
    auto refused = platform::link_then_unlink(folder / "a", folder / "taken");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().already_exists());
    EXPECT_EQ(read_file(folder / "taken"), "T");
    // Works on the same "a" again, so the refused call has left its source in place.
    ASSERT_TRUE(platform::link_then_unlink(folder / "a", folder / "b"));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"b", "taken"}));
    EXPECT_EQ(read_file(folder / "b"), "A");
}

TEST(AtomicWriters, FolderThatRefusesNewFiles) {
    TempFolder folder;
    const std::string locked = folder / "locked";
    ::mkdir(locked.c_str(), 0755);
    ::chmod(folder.path().c_str(), 0755);
    // As root the child drops to another user; otherwise the folder's own
    // permission bits refuse.
    if (::geteuid() != 0) ::chmod(locked.c_str(), 0555);
    std::string why;
    // Root passes over permission bits, so a root run has to change user for the folder to refuse
    // anything. The outer folder was opened to 0755 above so that this other user can reach the
    // locked one.
    auto out = run_in_child(become_unprivileged, [&] { return error_of(create_file_atomic(locked + "/p", "x")); }, why);
    ::chmod(locked.c_str(), 0755);
    if (!out) GTEST_SKIP() << why;
    const std::regex expected("无法创建文件：Permission denied \\(os error 13\\) at path \"" + locked +
                              "/\\.tmp[A-Za-z0-9]{6}\"");
    EXPECT_TRUE(std::regex_match(*out, expected)) << *out;
}

TEST(AtomicWriters, ReadOnlyFileSystem) {
    TempFolder folder;
    write_file(folder / "p.vellicor", kProject);
    std::string why;
    auto out = run_in_child([&](std::string& reason) { return make_read_only(folder.path(), reason); },
                            [&] {
                                // The child returns one string, so both messages are joined with a
                                // bar and matched by one pattern.
                                return error_of(save_existing_project(folder / "p.vellicor", kProject)) + "|" +
                                       error_of(replace_file_atomic(folder / "other", "x"));
                            },
                            why);
    if (!out) GTEST_SKIP() << why;
    // The save fails on the project file itself and names no temporary path; the replace has no
    // old file and fails where its temporary file is created.
    const std::regex expected("无法写入原项目文件：Read-only file system \\(os error 30\\)\\|"
                              "无法创建文件：Read-only file system \\(os error 30\\) at path \".*/\\.tmp[A-Za-z0-9]{6}\"");
    EXPECT_TRUE(std::regex_match(*out, expected)) << *out;
    EXPECT_EQ(read_file(folder / "p.vellicor"), kProject);
}

TEST(SaveExistingProject, ReplacesTheFile) {
    TempFolder folder;
    const std::string path = folder / "plan.vellicor";
    write_file(path, kProject);
    ::chmod(path.c_str(), 0600);
    const auto before = identity_of(path);
    // Nodes, edges and templates are left out and the text is still accepted.
    const std::string text = kBom + R"({"format":"vellicor","version":1,"name":"changed"})";
    ASSERT_TRUE(save_existing_project(path, text));
    EXPECT_EQ(read_file(path), text);  // written byte for byte, marks included
    EXPECT_NE(identity_of(path).inode, before.inode);
    EXPECT_EQ(identity_of(path).mode, 0600u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plan.vellicor"});
}

TEST(SaveExistingProject, InvalidTextTouchesNothing) {
    TempFolder folder;
    const std::string path = folder / "plan.vellicor";
    write_file(path, kProject);
    const auto before = identity_of(path);
    // Created after the setup write, so only what the two refused saves do is recorded.
    FolderWatch watch(folder.path());
    EXPECT_EQ(error_of(save_existing_project(path, kNodeFile)), "文件不是 Vellicor 项目。");
    EXPECT_EQ(error_of(save_existing_project(path, "{")), kNotJson);
    EXPECT_EQ(read_file(path), kProject);
    EXPECT_EQ(identity_of(path), before);
    // A listing would overlook a temporary file that was made and removed again; an empty event
    // list rules that out too.
    EXPECT_EQ(watch.events(), std::vector<std::string>{});
}

TEST(SaveExistingProject, RefusesWhatIsNotAnExistingFile) {
    TempFolder folder;
    write_file(folder / "target", kProject);
    ::symlink((folder / "target").c_str(), (folder / "link").c_str());
    ::mkdir((folder / "dir").c_str(), 0700);
    ::mkfifo((folder / "pipe").c_str(), 0600);
    struct Case {
        std::string name;
        std::string expected;
    };
    // The link is refused although its target is a valid project, because a rename would replace
    // the link and leave the target unchanged. Opening a pipe for writing without blocking fails
    // with error 6 when nobody reads it.
    const std::vector<Case> cases = {
        {"missing", "无法写入原项目文件：No such file or directory (os error 2)"},
        {"dir", "无法写入原项目文件：Is a directory (os error 21)"},
        {"link", "原项目路径不是可写文件。"},
        {"pipe", "无法写入原项目文件：No such device or address (os error 6)"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        EXPECT_EQ(run_guarded_by_alarm([&] { return error_of(save_existing_project(path, kProject)); }), c.expected)
            << c.name;
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir", "link", "pipe", "target"}));
    EXPECT_EQ(read_file(folder / "target"), kProject);
}

TEST(SaveExistingProject, PipeWithAReaderIsNotAFile) {
    TempFolder folder;
    const std::string pipe = folder / "pipe";
    ::mkfifo(pipe.c_str(), 0600);
    // A nonblocking open for reading succeeds without a writer. With this reader in place the pipe
    // can be opened for writing, so the refusal has to come from the file type; the descriptor
    // stays open until the child is done.
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(run_guarded_by_alarm([&] { return error_of(save_existing_project(pipe, kProject)); }),
              "原项目路径不是可写文件。");
    ::close(reader);
}
