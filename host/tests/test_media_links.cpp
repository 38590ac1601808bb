/*
 * Checks how a link in a comment is judged and opened. A target is sorted into a web link, a local
 * path or a refusal; web and mail links are rewritten to a canonical form, while local ones are
 * resolved against the project file, located, and turned down if they are programs. What is left
 * goes to the launcher as a URI. The first tests call these steps one at a time, and the later
 * ones run the whole path on real files. A recording launcher stands in for the desktop, so an
 * empty record shows that nothing would have been opened.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file_test_support.hpp"
#include "main/command.hpp"
#include "media/link_opening.hpp"
#include "media/local_paths.hpp"
#include "media/media_commands.hpp"
#include "media/program_types.hpp"
#include "media/web_links.hpp"
#include "platform/links.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

// Records what would have been opened.
class RecordingLauncher : public LinkLauncher {
public:
    Status open(const std::string& uri) override {
        // Recorded before the refusal, so a failed launch still shows what was asked for.
        opened.push_back(uri);
        if (refuse) return fail("no handler");
        return done();
    }
    std::vector<std::string> opened;
    bool refuse = false;
};

struct PathCase {
    const char* target;
    std::optional<std::string> project;
    const char* expected;  // the path, or the message
    bool ok;
};

// The order shows where a target falls under more than one rule. C:Docs\a.pdf is refused as a
// drive path even with a project open, and \\.\PhysicalDrive0 counts as invalid rather than as a
// network path. Joining is done on the text: ../shared/a.png with /w/p.vellicor gives
// /w/../shared/a.png, with the dots kept.
TEST(LocalPaths, ResolveByTheRulesInOrder) {
    const std::optional<std::string> none;
    const std::optional<std::string> project = "/w/p.vellicor";
    // A project helps when it is the absolute path of a file: an empty one, "/" and plan.vellicor
    // count as no project. Control characters are found as characters, not bytes: c2 85 is U+0085.
    // In file links the codes are judged by what they stand for, so c%3a is a drive, and %2F or
    // %00 is refused because it would change which file the path names.
    const PathCase cases[] = {
        {"/home/a.png", none, "/home/a.png", true},
        {"/home/../etc/a.png", none, "/home/../etc/a.png", true},
        {"docs/a.txt", project, "/w/docs/a.txt", true},
        {"docs\\a.txt", project, "/w/docs/a.txt", true},
        {"../shared/a.png", project, "/w/../shared/a.png", true},
        {"docs/a.txt", none, "相对路径需要已打开或已保存的本地项目。", false},
        {"a.txt", std::optional<std::string>(""), "相对路径需要已打开或已保存的本地项目。", false},
        {"a.txt", std::optional<std::string>("/"), "相对路径需要已打开或已保存的本地项目。", false},
        {"a.txt", std::optional<std::string>("plan.vellicor"), "相对路径需要已打开或已保存的本地项目。", false},
        {"", none, "本地路径无效。", false},
        {"a\tb.png", project, "本地路径无效。", false},
        {"a\x7f.png", project, "本地路径无效。", false},
        {"a\xc2\x85.png", project, "本地路径无效。", false},
        {"\\\\.\\PhysicalDrive0", none, "本地路径无效。", false},
        {"C:\\Docs\\a.pdf", none, "请使用完整的本地路径。", false},
        {"c:/Docs/a.pdf", none, "请使用完整的本地路径。", false},
        {"C:Docs\\a.pdf", project, "请使用完整的本地路径。", false},
        {"\\\\server\\share\\a.pdf", none, "请使用完整的本地路径。", false},
        {"//server/share/a.pdf", none, "请使用完整的本地路径。", false},
        {"\\\\?\\C:\\a.pdf", none, "请使用完整的本地路径。", false},
        {"\\Docs\\a.pdf", project, "请使用完整的本地路径。", false},
        {"file:///tmp/a%20b.png", none, "/tmp/a b.png", true},
        {"FILE:///tmp/a.png", none, "/tmp/a.png", true},
        {"file://localhost/tmp/%E5%9B%BE.png", none, "/tmp/图.png", true},
        {"file://LocalHost/tmp/a.png", none, "/tmp/a.png", true},
        {"file://server/share/a.pdf", none, "文件链接无效。", false},
        {"file:///C:/Docs/a.pdf", none, "文件链接无效。", false},
        {"file:///c%3a/Docs/a.pdf", none, "文件链接无效。", false},
        {"file:///tmp/a%2Fb.png", none, "文件链接无效。", false},
        {"file:///tmp/a%00b.png", none, "文件链接无效。", false},
        {"file:///tmp/%FF.png", none, "文件链接无效。", false},
        {"file:///tmp/a.png#x", none, "文件链接无效。", false},
        {"file:///tmp/a.png?x=1", none, "文件链接无效。", false},
    };
    for (const auto& c : cases) {
        auto resolved = resolve_local_path(c.target, c.project);
        ASSERT_EQ(resolved.ok(), c.ok) << c.target;
        EXPECT_EQ(c.ok ? *resolved : resolved.error(), c.expected) << c.target;
    }
}

TEST(LocalPaths, ExtensionOfTheLastName) {
    // The last dot of the last name counts. A dot in a folder name or at the start of a name makes
    // no extension, while "b." has an empty one, which is not the same as none.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/a/b.PNG", "png"},   {"/a.d/b", std::nullopt}, {"/a/.bashrc", std::nullopt}, {"/a/b.", ""},
        {"/a/b.tar.GZ", "gz"}, {"x.Desktop", "desktop"},
    };
    for (const auto& [path, extension] : cases) EXPECT_EQ(lower_extension(path), extension) << path;
}

// Hrefs as a browser's URL parser writes them (Node's URL gave these).
TEST(WebLinks, HttpAndMailtoComeOutAsBrowsersSerialiseThem) {
    // Dot segments are resolved even when written in percent codes: in /%2e%2E/a/.%2e/b the first
    // cannot go above the root, a is added, .%2e takes it away again, and /b is left. A scheme's
    // default port is dropped, 80 for http and 443 for https. The host is put in lower case, but a
    // mail address keeps its case.
    const std::pair<const char*, const char*> cases[] = {
        {"HTTPS://Example.COM", "https://example.com/"},
        {"http://EX.com:80", "http://ex.com/"},
        {"https://ex.com:8443/a?b=1#c", "https://ex.com:8443/a?b=1#c"},
        {"https://ex.com/a/../b/./c", "https://ex.com/b/c"},
        {"https://ex.com/%2e%2E/a/.%2e/b", "https://ex.com/b"},
        {"https://ex.com/a/..", "https://ex.com/"},
        {"https://ex.com/a/.", "https://ex.com/a/"},
        {"https://ex.com/\xc3\xa9?\xc3\xa9#\xc3\xa9", "https://ex.com/%C3%A9?%C3%A9#%C3%A9"},
        {"https://[2001:DB8::1]:443/x", "https://[2001:db8::1]/x"},
        {"http://192.168.0.1/", "http://192.168.0.1/"},
        {"https://ex.com?q", "https://ex.com/?q"},
        {"https://ex.com#f", "https://ex.com/#f"},
        {"mailto:A@B.com?subject=Hi%20x", "mailto:A@B.com?subject=Hi%20x"},
        {"MAILTO:x@y.\xc3\xa9?a=\"<>", "mailto:x@y.%C3%A9?a=%22%3C%3E"},
        {"mailto:x@y.com?cc=a@b.c&body=%E4%BD%A0", "mailto:x@y.com?cc=a@b.c&body=%E4%BD%A0"},
        {"mailto:x@y.com?attachments=1", "mailto:x@y.com?attachments=1"},
    };
    for (const auto& [target, href] : cases) {
        auto kind = classify_link(target);
        // std::get below throws on another kind, so a wrong one has to end the test here.
        ASSERT_TRUE(std::holds_alternative<WebLink>(kind)) << target;
        EXPECT_EQ(std::get<WebLink>(kind).uri, href) << target;
    }
}

TEST(WebLinks, RefusedAndLocalTargets) {
    // Browsers read 127.1 and 0x7f.1 as numeric addresses; such short or hexadecimal forms are
    // refused, as is a part above 255. Ports end at 65535, so 99999 is none. In a.png:x the text
    // before the colon has the form of a scheme, so it is not taken for a file name.
    const char* refused[] = {
        "https://u@example.com",         "https://:p@example.com/",        "https://u:p@example.com/",
        "http://",                       "https:example.com",              "https://ex.com\\@evil.com/",
        "https://ex ample.com/",         "https://ex.com/a b",             "https://ex.com/a\tb",
        "https://ex%41.com/",            "https://\xe4\xbe\x8b.com/",      "http://0x7f.1/",
        "http://127.1/",                 "http://256.1.1.1/",              "https://ex.com:99999/",
        "ftp://host/a.pdf",              "data:x",                         "javascript:alert(1)",
        "mailto:x@y.com?attach=/etc/passwd", "mailto:x@y.com?subject=a&ATTACHMENT=%2Fetc%2Fpasswd",
        "mailto:x@y.com?%61ttach=/etc/passwd", "mailto:x@y.com?subject=a b",
        "a.png:x",
    };
    for (const char* target : refused) EXPECT_TRUE(std::holds_alternative<RefusedLink>(classify_link(target))) << target;
    // One letter before the colon is a drive, not a scheme. A drive path counts as local here
    // although it cannot be opened: resolve_local_path then gives the message that asks for a full
    // path.
    const char* local[] = {"notes.txt", "C:\\a.pdf", "c:a.png", "file:///tmp/a.png", "FILE:///x", "/home/a b.png", "../a"};
    for (const char* target : local) EXPECT_TRUE(std::holds_alternative<LocalLink>(classify_link(target))) << target;
}

// A ?, &, ; or # can start a key, percent codes can hide these signs, and letter case and spaces
// around the key do not matter. Traced: %252561ttachment becomes %2561ttachment, then
// %61ttachment, then attachment, and is refused as a key. 100%2525%20attach ends as "100% attach"
// and passes, since the word lies in the value of subject.
TEST(WebLinks, MailLinksThatNameALocalFileAnywhereAreRefused) {
    const std::pair<const char*, bool> cases[] = {
        // refused: a key that attaches or inserts a file, wherever it stands once decoded
        {"mailto:a@b?body=x#&attach=/etc/passwd", true},
        {"mailto:a@b#attach=/etc/passwd", true},
        {"mailto:a@b?attach%3D/etc/passwd", true},
        {"mailto:a@b?subject=x%26attach%3D/etc/passwd", true},
        {"mailto:a@b?subject=x%3Battachment=/etc/passwd", true},
        {"mailto:a@b?body=x;attachment=/etc/passwd", true},
        {"mailto:a@b?INSERT=/etc/passwd", true},
        {"mailto:a@b?body=x&insert", true},
        {"mailto:a@b%3Fattach=/etc/passwd", true},
        {"mailto:a@b?%20Attach%20=/etc/passwd", true},
        {"mailto:a@b?%61ttach%6Dent=/etc/passwd", true},
        // encoded more than once: decoded until nothing more changes
        {"mailto:a@b?%2561ttach=/etc/passwd", true},
        {"mailto:a@b?att%2561ch=/etc/passwd", true},
        {"mailto:a@b?attach%253D/etc/passwd", true},
        {"mailto:a@b?subject=x%2526attach%253D/etc/passwd", true},
        {"mailto:a@b?%252561ttachment=/etc/passwd", true},
        {"mailto:a@b?subject=x%25253Binsert=/etc/passwd", true},
        {"mailto:a@b%253Fattach=/etc/passwd", true},
        // passed: those words as values, inside longer keys, or in an address
        {"mailto:a@b?subject=attach", false},
        {"mailto:a@b?body=please%20insert%20the%20file", false},
        {"mailto:a@b?attachments=1&inserted=2", false},
        {"mailto:insert.attach@b.c?subject=Hi#top", false},
        {"mailto:a@b?subject=100%2525%20attach", false},
        {"mailto:a@b?%2561ttachments=1", false},
    };
    for (const auto& [target, refused] : cases) {
        const LinkKind kind = classify_link(target);
        EXPECT_EQ(std::holds_alternative<RefusedLink>(kind), refused) << target;
        if (!refused) EXPECT_TRUE(std::holds_alternative<WebLink>(kind)) << target;
    }
}

// The function passed in asks the platform about parents and aliases, which is how a subtype such
// as application/x-csh can be caught. That relation cannot be the whole rule: JSON is filed under
// JavaScript and must pass, and a general parent such as application/xml must stay open while the
// JNLP type below it is refused.
TEST(ProgramTypes, ProgramsAndTheirSubtypesAreRefusedDocumentsAreNot) {
    const std::pair<const char*, bool> cases[] = {
        {"application/x-executable", true},
        {"application/x-pie-executable", true},
        {"application/x-sharedlib", true},
        {"application/x-shellscript", true},
        {"application/x-csh", true},  // a subtype of a shell script
        {"text/x-python3", true},
        {"application/x-perl", true},
        {"text/x-lua", true},  // filed under executables
        {"application/javascript", true},
        {"application/x-desktop", true},
        {"application/x-gnome-app-info", true},  // an alias
        {"application/x-theme", true},           // a subtype of desktop entries
        {"application/x-ms-dos-executable", true},
        {"application/x-msdownload", true},
        {"application/x-msi", true},
        {"application/x-java-archive", true},
        {"application/java-archive", true},
        {"application/vnd.android.package-archive", true},
        {"application/x-java-jnlp-file", true},
        {"application/vnd.debian.binary-package", true},
        {"application/x-deb", true},
        {"application/x-rpm", true},
        {"application/x-source-rpm", true},
        {"application/vnd.appimage", true},
        {"application/x-iso9660-appimage", true},
        {"application/vnd.snap", true},
        {"application/vnd.flatpak", true},
        {"application/vnd.flatpak.ref", true},
        {"application/vnd.flatpak.repo", true},
        {"text/plain", false},
        {"text/markdown", false},
        {"text/html", false},
        {"application/pdf", false},
        {"image/png", false},
        {"image/svg+xml", false},
        {"inode/directory", false},
        {"application/zip", false},
        {"application/xml", false},           // the JNLP file's parent
        {"application/vnd.squashfs", false},  // the snap's parent
        {"application/x-ole-storage", false},  // the installer's parent
        {"application/msword", false},
        {"application/vnd.oasis.opendocument.text", false},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", false},
        {"application/json", false},  // filed under JavaScript, but data
        {"application/x-ipynb+json", false},
        {"application/octet-stream", false},
    };
    for (const auto& [type, refused] : cases)
        EXPECT_EQ(is_program_content_type(type, platform::content_type_is_a), refused) << type;
}

// The files are real because their kind, mode and content take part in the decision. Just the
// launcher is replaced.
class OpenLinks : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(folder / "notes.txt", "notes");
        ::mkdir((folder / "build.exe").c_str(), 0755);
        ::mkdir((folder / "docs").c_str(), 0755);
        write_file(folder / "docs/a.txt", "a");
        write_file(folder / "run.sh", "echo hi\n");
        write_file(folder / "a.desktop", "[Desktop Entry]\n");
        write_file(folder / "x.jar", "PK");
        write_file(folder / "Setup.EXE", "MZ");
        write_file(folder / "tool.AppImage", "AI");
        write_file(folder / "report.pdf.lnk", "L");
        ::symlink((folder / "run.sh").c_str(), (folder / "doc.pdf").c_str());
        executable("tool", std::string("\x7f" "ELF\x02\x01\x01", 7));
        executable("deploy", "#!/bin/sh\necho hi\n");
        // A script behind a document's name, and after it plain text with the execute bit set: the
        // bit alone does not make a program.
        executable("paper.pdf", "#!/usr/bin/env python3\n");
        executable("data.bin.txt", "plain data");
        // Without the execute bit, a .txt file that starts like a script still opens as text.
        write_file(folder / "script-not-executable.txt", "#!/bin/sh\n");
        // Programs by content alone: the desktop's type for each would start a program.
        write_file(folder / "setup", std::string("MZ\x90\0\x03\0\0\0", 8));
        write_file(folder / "a.kdelnk", "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
        write_file(folder / "a.jnlp", "<?xml version=\"1.0\"?>\n<jnlp spec=\"1.0+\"></jnlp>\n");
        // A real binary whose mode is then set to 0644, so the execute bit cannot be what gives it
        // away.
        write_file(folder / "true", read_file("/bin/true"));
        ::chmod((folder / "true").c_str(), 0644);
        // Documents and pictures by content.
        write_file(folder / "data.json", "{\"a\": 1}\n");
        write_file(folder / "picture", std::string("\x89PNG\r\n\x1a\n", 8));
        write_file(folder / "paper", "%PDF-1.4\n");
        ::mkfifo((folder / "pipe.txt").c_str(), 0644);
    }

    void executable(const std::string& name, const std::string& bytes) {
        write_file(folder / name, bytes);
        ::chmod((folder / name).c_str(), 0755);
    }

    Status open(const std::string& target, std::optional<std::string> project = std::nullopt) {
        return open_link_target(target, project, launcher);
    }

    TempFolder folder;
    RecordingLauncher launcher;
};

TEST_F(OpenLinks, FilesAndFoldersThatShowContentOpenByTheirFileUrl) {
    // A folder opens whatever its name, as build.exe shows. pipe.txt has no writer, so finding out
    // its type must not wait for data, or the test would hang.
    const std::pair<std::string, std::string> cases[] = {
        {folder / "notes.txt", "notes.txt"},
        {folder / "build.exe", "build.exe"},
        {folder / "data.bin.txt", "data.bin.txt"},
        {folder / "script-not-executable.txt", "script-not-executable.txt"},
        {folder / "pipe.txt", "pipe.txt"},
        {folder / "data.json", "data.json"},
        {folder / "picture", "picture"},
        {folder / "paper", "paper"},
        {"file://" + (folder / "docs/a.txt"), "docs/a.txt"},
    };
    for (const auto& [target, name] : cases) {
        // The launcher keeps its record for the whole test, so it is emptied to leave one entry
        // for each target.
        launcher.opened.clear();
        auto opened = open(target);
        ASSERT_TRUE(opened.ok()) << target << ": " << opened.error();
        EXPECT_EQ(launcher.opened, std::vector<std::string>{"file://" + (folder / name)}) << target;
    }
}

TEST_F(OpenLinks, RelativeLinksCountFromTheProjectFolder) {
    // plan.vellicor is never written: its path alone gives the folder. Both kinds of slash lead to
    // the same URL.
    ASSERT_TRUE(open("docs/a.txt", folder / "plan.vellicor").ok());
    ASSERT_TRUE(open("docs\\a.txt", folder / "plan.vellicor").ok());
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{"file://" + (folder / "docs/a.txt"), "file://" + (folder / "docs/a.txt")}));
    EXPECT_EQ(open("docs/a.txt").error(), "相对路径需要已打开或已保存的本地项目。");
}

TEST_F(OpenLinks, ProgramsScriptsAndShortcutsNeverReachTheLauncher) {
    // The names differ in what gives the program away: an extension, also in capitals (Setup.EXE)
    // or after another one (report.pdf.lnk), the file a symbolic link points to (doc.pdf), the
    // content of an executable file (tool, deploy, paper.pdf), or content without the execute bit
    // (true).
    for (const char* name : {"run.sh", "a.desktop", "x.jar", "Setup.EXE", "tool.AppImage", "report.pdf.lnk", "doc.pdf",
                             "tool", "deploy", "paper.pdf", "setup", "a.kdelnk", "a.jnlp", "true"}) {
        auto opened = open(folder / name);
        ASSERT_FALSE(opened.ok()) << name;
        EXPECT_EQ(opened.error(), "链接不能直接运行程序、脚本或快捷方式。") << name;
    }
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(OpenLinks, WhatCannotBeLocatedOrOpenedSaysWhy) {
    EXPECT_EQ(open(folder / "missing.pdf").error(), "无法定位链接文件：No such file or directory (os error 2)");
    EXPECT_EQ(open("https://u@example.com").error(), "这个链接类型无法打开。");
    EXPECT_EQ(open("ftp://host/a.pdf").error(), "这个链接类型无法打开。");
    EXPECT_EQ(open("C:\\Tools\\a.pdf").error(), "请使用完整的本地路径。");
    EXPECT_TRUE(launcher.opened.empty());
    // The failures so far were decided without asking the launcher. From here on it refuses, and
    // its own text, "no handler", must give way to the message meant for the user.
    launcher.refuse = true;
    EXPECT_EQ(open("HTTPS://Example.COM").error(), "系统无法打开此链接，请检查默认程序设置。");
    EXPECT_EQ(open(folder / "notes.txt").error(), "系统无法打开此链接，请检查默认程序设置。");
    // Both attempts are on record although both failed, so these errors came after the launcher
    // was asked and not from an earlier check.
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{"https://example.com/", "file://" + (folder / "notes.txt")}));
}

// Preparing decodes the arguments and opens nothing; the launcher is called when the job runs. The
// services hold a plain pointer to it, so it has to outlive the job.
TEST(OpenCommentLink, ArgumentsAreCheckedBeforeAnyJobAndTheJobAnswersNull) {
    RecordingLauncher launcher;
    CommandServices services;
    services.links = &launcher;
    auto bad = prepare_open_comment_link(Invocation{"open_comment_link", R"({"target":5})", false}, services);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "invalid args `target` for command `open_comment_link`: invalid type: integer `5`, expected a string");
    // A null projectPath is taken as no project, not as a wrong type.
    auto plan = prepare_open_comment_link(
        Invocation{"open_comment_link", R"({"target":"mailto:a@b.c","projectPath":null})", false}, services);
    ASSERT_TRUE(plan.ok());
    ASSERT_EQ(plan->where, CommandPlan::Where::BlockingPool);
    EXPECT_TRUE(launcher.opened.empty());
    auto outcome = plan->job();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->body, "null");
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"mailto:a@b.c"});
}

}  // namespace
