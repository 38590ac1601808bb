// Links opened for real through the desktop's default programs: the default
// program for every type these links have is a recorder that logs the URL
// it was started with.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "file_test_support.hpp"
#include "media/link_opening.hpp"
#include "platform/links.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

// A line counts once its line feed is written: text after the last one is dropped, so an entry
// still being written is not taken for a launch. The lines come back sorted because launches may
// finish in any order.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Waits until the recorder has logged `count` launches (the launcher does
// not wait for the programs it starts).
std::vector<std::string> logged(const std::string& log, size_t count) {
    // At most 400 waits of 25 ms, about ten seconds. After that whatever is there is returned, so
    // the comparison fails and shows it instead of hanging.
    for (int i = 0; i < 400 && lines_of(read_file(log)).size() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return lines_of(read_file(log));
}

// Gives each test its own desktop setup in a temporary folder: a recorder script, a desktop entry
// that starts it, and a defaults list that names this entry for each type. Environment variables
// point GIO there, and TearDown puts them back.
class DesktopOpen : public ::testing::Test {
protected:
    void SetUp() override {
        // Parents stand before their children, since mkdir makes one level at a time. build.exe is
        // a folder in spite of its name.
        for (const char* dir : {"config", "data", "data/applications", "project", "project/docs", "build.exe"})
            ::mkdir((folder / dir).c_str(), 0755);
        log = folder / "launches.log";
        write_file(folder / "recorder.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
        ::chmod((folder / "recorder.sh").c_str(), 0755);
        const char* types =
            "x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;text/plain;inode/directory;"
            "application/pdf;application/x-shellscript;application/x-executable;"
            "application/x-desktop;application/x-java-archive;";
        write_file(folder / "data/applications/recorder.desktop",
                   std::string("[Desktop Entry]\nType=Application\nName=Recorder\nExec=") + (folder / "recorder.sh") +
                       " %u\nMimeType=" + types + "\n");
        std::string defaults = "[Default Applications]\n";
        // The list must end in a semicolon: without one, end would be npos, end + 1 would wrap to
        // 0, and rest would never get shorter.
        for (std::string rest = types; !rest.empty();) {
            const size_t end = rest.find(';');
            defaults += rest.substr(0, end) + "=recorder.desktop\n";
            rest.erase(0, end + 1);
        }
        write_file(folder / "config/mimeapps.list", defaults);
        // Before GIO reads anything: only these defaults count.
        set_variable("XDG_CONFIG_HOME", folder / "config");
        set_variable("XDG_CONFIG_DIRS", folder / "config");
        set_variable("XDG_DATA_HOME", folder / "data");
        set_variable("XDG_DATA_DIRS", "/usr/share");
        set_variable("XDG_CURRENT_DESKTOP", "");
        // nullopt removes the variable. With it set, GIO may hand links to a portal instead of
        // starting the program itself.
        set_variable("GIO_USE_PORTALS", std::nullopt);

        write_file(folder / "notes.txt", "notes\n");
        write_file(folder / "project/docs/a.txt", "a\n");
        write_file(folder / "run.sh", "echo hi\n");
        write_file(folder / "a.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
        write_file(folder / "x.jar", "PK");
        ::symlink((folder / "run.sh").c_str(), (folder / "doc.pdf").c_str());
        // The literal is split because E is a hex digit and would join the \x7f escape. The length
        // of 8 keeps the NUL at the end.
        write_file(folder / "tool", std::string("\x7f" "ELF\x02\x01\x01\0", 8));
        ::chmod((folder / "tool").c_str(), 0755);
        launcher = platform::make_default_link_launcher();
    }

    // Values go back in the order they were saved, so a test may set each variable once: a second
    // save would hold the test's own value and win.
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

    void set_variable(const std::string& name, const std::optional<std::string>& value) {
        const char* old = ::getenv(name.c_str());
        // The pointer from getenv may go stale once setenv runs, so the old value is copied first.
        // nullopt records that the variable was not set.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }

    Status open(const std::string& target, std::optional<std::string> project = std::nullopt) {
        return open_link_target(target, project, *launcher);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    TempFolder folder;
    std::string log;
    std::unique_ptr<LinkLauncher> launcher;
};

// The log is compared whole at the end, so a refused link that started the recorder anyway would
// spoil the comparison.
TEST_F(DesktopOpen, AllowedLinksReachTheDefaultProgramAndProgramsNever) {
    // doc.pdf is a symbolic link to run.sh, so the file it points to has to decide. tool has no
    // extension to go by.
    for (const char* name : {"run.sh", "a.desktop", "x.jar", "doc.pdf", "tool"}) {
        auto refused = open(folder / name);
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_EQ(refused.error(), "链接不能直接运行程序、脚本或快捷方式。") << name;
    }
    EXPECT_EQ(open("https://u@example.com").error(), "这个链接类型无法打开。");
    EXPECT_EQ(open("mailto:a@b.c?attach=%2Fetc%2Fpasswd").error(), "这个链接类型无法打开。");
    EXPECT_EQ(open("docs/a.txt").error(), "相对路径需要已打开或已保存的本地项目。");
    EXPECT_EQ(open(folder / "gone.txt").error(), "无法定位链接文件：No such file or directory (os error 2)");
    // No program is set for content of unknown type.
    write_file(folder / "data.qqq", std::string("\0\x01\x02\xff", 4));
    EXPECT_EQ(open(folder / "data.qqq").error(), "系统无法打开此链接，请检查默认程序设置。");

    for (const std::string& target : {std::string("HTTPS://Example.COM"), std::string("mailto:a@b.c?subject=Hi"),
                                      folder / "notes.txt", folder / "build.exe"}) {
        auto opened = open(target);
        EXPECT_TRUE(opened.ok()) << target << ": " << (opened.ok() ? "" : opened.error());
    }
    // p.vellicor is never created: its path alone gives the folder, and the link becomes
    // project/docs/a.txt.
    auto relative = open("docs/a.txt", folder / "project/p.vellicor");
    EXPECT_TRUE(relative.ok()) << (relative.ok() ? "" : relative.error());

    // A program whose Exec line takes %u gets local files as paths.
    std::vector<std::string> expected{"https://example.com/", "mailto:a@b.c?subject=Hi", folder / "notes.txt",
                                      folder / "build.exe", folder / "project/docs/a.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(logged(log, expected.size()), expected);
}

}  // namespace
