/*
 * Checks which folder a save dialog opens in, and that the save commands hand on the path of the
 * open project. DialogFolders wraps a dialog service and fills in start_folder before passing the
 * request along; ScriptedDialogs takes the place of the system dialogs, giving prepared answers
 * and recording requests. The first test depends on the order of its show calls, because the last
 * used folder is remembered between them. The second bypasses DialogFolders and looks only at the
 * project_path the commands set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "file_test_support.hpp"
#include "main/dialog_folders.hpp"
#include "main/json_text.hpp"
#include "main/project_commands.hpp"
#include "media/media_commands.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

// $HOME set to a folder for the test's time.
class HomeFolder {
public:
    explicit HomeFolder(const std::string& path) {
        // The value is copied before setenv runs, since the pointer from getenv may not stay valid
        // once the variable changes.
        if (const char* old = std::getenv("HOME")) old_ = old;
        ::setenv("HOME", path.c_str(), 1);
    }
    // A variable that was unset before is removed again rather than left empty, so later tests see
    // the same environment.
    ~HomeFolder() {
        if (old_) ::setenv("HOME", old_->c_str(), 1);
        else ::unsetenv("HOME");
    }

private:
    // Empty when HOME was not set at construction.
    std::optional<std::string> old_;
};

// An empty path stands for no open project.
FileDialogRequest save_request(const std::string& project_path = "") {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.project_path = project_path;
    return request;
}

}  // namespace

TEST(DialogFolders, SaveDialogsStartInTheProjectsFolderElseTheLastUsedElseHome) {
    TempFolder root;
    const std::string home = root / "home", project = root / "project", last = root / "last";
    // The folders must really exist, because a folder that is gone is passed over when the start
    // folder is chosen.
    for (const auto& folder : {home, project, last}) ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    HomeFolder home_variable(home);
    ScriptedDialogs native;
    DialogFolders dialogs(native);

    // Nothing chosen yet, no project: the home folder.
    (void)dialogs.show(save_request());
    // A file chosen in any dialog, an open dialog too, makes its folder the last used one.
    FileDialogRequest open;
    open.kind = FileDialogRequest::Kind::Open;
    // The picture is never created: only the folder part of the answer counts, and last stays
    // empty so that rmdir can remove it later.
    native.answer(last + "/picture.png");
    (void)dialogs.show(open);
    (void)dialogs.show(save_request());
    // The open project's folder comes first.
    (void)dialogs.show(save_request(project + "/plan.vellicor"));
    // A project whose folder is gone, or a path that is not absolute, leaves the last used folder.
    (void)dialogs.show(save_request(root / "gone/plan.vellicor"));
    (void)dialogs.show(save_request("plan.vellicor"));
    // A last used folder that is gone leaves the home folder.
    ASSERT_EQ(::rmdir(last.c_str()), 0);
    (void)dialogs.show(save_request());

    // Requests are recorded in call order, so the indexes below follow the seven show calls above,
    // the open dialog being number 1.
    ASSERT_EQ(native.requests.size(), 7u);
    EXPECT_EQ(native.requests[0].start_folder, home);
    EXPECT_EQ(native.requests[1].start_folder, "") << "an open dialog is left to the system";
    EXPECT_EQ(native.requests[2].start_folder, last);
    EXPECT_EQ(native.requests[3].start_folder, project);
    EXPECT_EQ(native.requests[4].start_folder, last);
    EXPECT_EQ(native.requests[5].start_folder, last);
    EXPECT_EQ(native.requests[6].start_folder, home);
}

TEST(DialogFolders, TheSaveCommandsNameTheOpenProject) {
    ScriptedDialogs dialogs;
    const std::string project = R"({"format":"vellicor","version":1,"name":"p","nodes":[],"edges":[],"templates":[]})";
    // The dialog is shown only when the plan's job runs, so preparing alone would record nothing.
    // The job's result is dropped because just the request matters. A failed ASSERT leaves only
    // this lambda, and the count of requests below then fails as well.
    const auto run = [&](CommandPrepare prepare, std::string body, bool raw) {
        CommandServices services;
        services.dialogs = &dialogs;
        auto plan = prepare(Invocation{"", std::move(body), raw}, services);
        ASSERT_TRUE(plan) << plan.error();
        (void)plan->job();
    };
    run(prepare_save_project_as, json{{"contents", project}, {"filename", "p"}, {"projectPath", "/work/a/p.vellicor"}}.dump(),
        false);
    run(prepare_save_project_as, json{{"contents", project}, {"filename", "p"}}.dump(), false);
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR";
    // A raw body is one line of JSON, a newline and then the picture bytes. The picture here is
    // just the PNG signature and a chunk name.
    run(prepare_save_canvas_png, R"({"filename":"p.png","projectPath":"/work/b/p.vellicor"})" "\n" + png, true);
    // A projectPath that is not a string counts as absent: the command still runs and the request
    // carries an empty path.
    run(prepare_save_canvas_png, R"({"filename":"p.png","projectPath":7})" "\n" + png, true);

    ASSERT_EQ(dialogs.requests.size(), 4u);
    EXPECT_EQ(dialogs.requests[0].project_path, "/work/a/p.vellicor");
    EXPECT_EQ(dialogs.requests[1].project_path, "");
    EXPECT_EQ(dialogs.requests[2].project_path, "/work/b/p.vellicor");
    EXPECT_EQ(dialogs.requests[3].project_path, "");
}
