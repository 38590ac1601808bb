/*
 * Checks the commands that read a local picture, ask for a picture's path and save a canvas as
 * PNG, from the argument body to the reply. A helper takes each body through the two stages of a
 * command, decoding and then the job, and folds both into one outcome, so a test compares a single
 * text whichever stage failed. Dialogs are scripted: an answer is queued before the command that
 * uses it, and the requests are inspected afterwards. Saving can also be split over two commands,
 * with the chosen place kept between them under a choice that works once.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file_test_support.hpp"
#include "main/command.hpp"
#include "main/dispatch.hpp"
#include "media/image_files.hpp"
#include "media/media_commands.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

struct Outcome {
    bool ok = false;
    std::string text;  // the reply body, or the failure text
    bool binary = false;
};

// Runs a command as its task would: decode, then the blocking job.
Outcome run(CommandPrepare prepare, const std::string& body, bool raw = false, DialogProvider* dialogs = nullptr) {
    CommandServices services;
    services.dialogs = dialogs;
    // The command name is left empty, which is why the expected messages below show nothing
    // between the backquotes after "command".
    Invocation invocation{"", body, raw};
    auto plan = prepare(invocation, services);
    if (!plan) return {false, plan.error()};
    // These commands touch files or show dialogs, so their jobs must be planned for the blocking
    // pool, even though the job is run directly here.
    EXPECT_EQ(plan->where, CommandPlan::Where::BlockingPool);
    auto outcome = run_guarded(plan->job);
    if (!outcome) return {false, outcome.error()};
    return {true, outcome->body, outcome->binary};
}

std::string image_args(const std::string& target, const std::string& project = "") {
    json args{{"target", target}};
    if (!project.empty()) args["projectPath"] = project;
    return args.dump();
}

TEST(ReadImagePath, AnswersTheFileBytesOrSaysWhyNot) {
    TempFolder folder;
    // The explicit length keeps the NUL, and 0xff is not valid UTF-8: the reply must be the raw
    // bytes, not text converted on the way.
    const std::string picture = kSignature + std::string("\0\x01\xff", 3);
    write_file(folder / "a.PNG", picture);
    write_file(folder / "a b.png", "space");
    write_file(folder / "empty.gif", "");
    ::mkdir((folder / "shots").c_str(), 0755);
    write_file(folder / "shots/c.jpg", "jpeg");
    ::mkdir((folder / "s.png").c_str(), 0755);
    ::symlink((folder / "a.PNG").c_str(), (folder / "link.webp").c_str());

    struct Case {
        std::string target;
        std::string project;
        bool ok;
        std::string expected;
    };
    // The extension decides first: a.tiff and noext do not exist, yet the answer is about the
    // format and not about a missing file. The content is not examined, since plain words and an
    // empty file are answered as they are. An upper-case extension is accepted, and a symbolic
    // link is followed.
    const Case cases[] = {
        {folder / "a.PNG", "", true, picture},
        {folder / "link.webp", "", true, picture},
        {"file://" + folder.path() + "/a%20b.png", "", true, "space"},
        {folder / "empty.gif", "", true, ""},
        {"shots/c.jpg", folder / "plan.vellicor", true, "jpeg"},
        {"shots\\c.jpg", folder / "plan.vellicor", true, "jpeg"},
        {"shots/c.jpg", "", false, "相对路径需要已打开或已保存的本地项目。"},
        {folder / "a.tiff", "", false, "本地图片格式不受支持。"},
        {folder / "noext", "", false, "本地图片格式不受支持。"},
        {folder / "s.png", "", false, "图片路径必须指向图片文件。"},
        {folder / "gone.png", "", false, "无法读取图片：No such file or directory (os error 2)"},
        {"C:\\Pics\\a.png", "", false, "请使用完整的本地路径。"},
    };
    for (const auto& c : cases) {
        auto outcome = run(prepare_read_image_path, image_args(c.target, c.project));
        ASSERT_EQ(outcome.ok, c.ok) << c.target << ": " << outcome.text;
        EXPECT_EQ(outcome.text, c.expected) << c.target;
        if (c.ok) EXPECT_TRUE(outcome.binary) << c.target;
    }
}

// A part is cut to what the file holds: from 10 bytes, offset 8 with length 4 gives the 2 bytes
// "89", and an offset at or past the end gives an empty success. A missing or null offset means 0,
// and a missing or null length means up to the end.
TEST(ReadImagePath, AnswersThePartAskedFor) {
    TempFolder folder;
    write_file(folder / "a.png", "0123456789");
    ::mkdir((folder / "s.png").c_str(), 0755);
    struct Case {
        json part;
        bool ok;
        std::string expected;
    };
    const Case cases[] = {
        {{{"offset", 0}, {"length", 4}}, true, "0123"},
        {{{"offset", 8}, {"length", 4}}, true, "89"},
        {{{"offset", 10}, {"length", 4}}, true, ""},
        {{{"offset", 99}, {"length", 4}}, true, ""},
        {{{"offset", 3}}, true, "3456789"},
        {{{"length", 2}}, true, "01"},
        {{{"offset", nullptr}, {"length", nullptr}}, true, "0123456789"},
        {{{"offset", -1}, {"length", 4}}, false,
         "invalid args `offset` for command ``: invalid type: integer `-1`, expected u64"},
        {{{"offset", 0}, {"length", "4"}}, false,
         "invalid args `length` for command ``: invalid type: string \"4\", expected u64"},
        {{{"offset", 0.5}}, false, "invalid args `offset` for command ``: invalid type: floating point `0.5`, expected u64"},
    };
    for (const auto& c : cases) {
        json args = c.part;
        args["target"] = folder / "a.png";
        auto outcome = run(prepare_read_image_path, args.dump());
        ASSERT_EQ(outcome.ok, c.ok) << c.part.dump() << ": " << outcome.text;
        EXPECT_EQ(outcome.text, c.expected) << c.part.dump();
    }
    // A part of anything but a picture file is refused as the whole would be.
    auto folder_part = run(prepare_read_image_path, json{{"target", folder / "s.png"}, {"length", 4}}.dump());
    EXPECT_EQ(folder_part.text, "图片路径必须指向图片文件。");
}

// Nothing writes into the FIFO: opening it for reading in blocking mode
// would never return, and the test would hang instead of failing.
TEST(ReadImagePath, AFifoIsNoPictureAndNeverBlocks) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "x.png").c_str(), 0644), 0);
    auto outcome = run(prepare_read_image_path, image_args(folder / "x.png"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, "图片路径必须指向图片文件。");
}

TEST(ReadImagePath, MistypedArgumentsFailBeforeAnyJob) {
    // If the job were reached, the relative target without a usable project would give a different
    // message, so this text shows that decoding stopped the command.
    auto outcome = run(prepare_read_image_path, R"({"target":"a.png","projectPath":3})");
    EXPECT_EQ(outcome.text, "invalid args `projectPath` for command ``: invalid type: integer `3`, expected a string");
}

TEST(ChooseImagePath, ShowsTheImageDialogInTheCallersLanguage) {
    ScriptedDialogs dialogs;
    // Byte 0xff may stand in a Linux file name but not in UTF-8. In the JSON reply it becomes
    // U+FFFD, the bytes ef bf bd.
    dialogs.answer(std::string("/pics/\xff.png"));
    dialogs.answer(std::nullopt);
    EXPECT_EQ(run(prepare_choose_image_path, R"({"language":"zh-CN"})", false, &dialogs).text, "\"/pics/\xef\xbf\xbd.png\"");
    // The exact spelling zh-CN gives Chinese, while zh-cn and a missing language both get English.
    // The third request has no answer queued and counts as cancelled, which is null.
    EXPECT_EQ(run(prepare_choose_image_path, R"({"language":"zh-cn"})", false, &dialogs).text, "null");
    EXPECT_EQ(run(prepare_choose_image_path, "{}", false, &dialogs).text, "null");
    ASSERT_EQ(dialogs.requests.size(), 3u);
    EXPECT_EQ(dialogs.requests[0].title, "选择图片路径");
    EXPECT_EQ(dialogs.requests[0].filter_name, "图片");
    EXPECT_EQ(dialogs.requests[1].title, "Choose image path");
    EXPECT_EQ(dialogs.requests[2].filter_name, "Images");
    EXPECT_EQ(dialogs.requests[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(dialogs.requests[0].extensions,
              (std::vector<std::string>{"png", "jpg", "jpeg", "gif", "webp", "bmp", "avif", "svg", "ico"}));
    // No provider is passed here, so there is nothing to show a dialog with. That is a failure,
    // unlike a cancelled dialog.
    EXPECT_EQ(run(prepare_choose_image_path, "{}").text, "无法显示文件对话框：没有可用的窗口。");
}

// save_canvas_png's body: header, "\n", PNG bytes.
std::string png_body(const std::string& header, const std::string& png) { return header + "\n" + png; }

// A refused body must leave the list of requests empty; otherwise a user would pick a place first
// and then lose it to bad data.
TEST(SaveCanvasPng, TheBodyIsCheckedBeforeAnyDialog) {
    const std::string png = kSignature + "IHDR";
    // The fixed characters of the header come to 15, so 1008 letters make 1023 bytes and put the
    // line feed at offset 1023, the last place accepted. One letter more moves it to 1024, which
    // is refused.
    const std::string header_1023 = R"({"filename":")" + std::string(1023 - 15, 'a') + R"("})";
    ASSERT_EQ(header_1023.size(), 1023u);
    const std::string header_1024 = R"({"filename":")" + std::string(1024 - 15, 'a') + R"("})";
    // 72 * 1024 * 1024 is 75,497,472 bytes, with the 8 signature bytes counted in. The limit is on
    // the picture, without the header and its line feed.
    std::string largest = kSignature + std::string(75'497'472 - 8, 'x');
    std::string too_large = largest + "x";

    struct Case {
        const char* name;
        std::string body;
        bool raw;
        bool accepted;
    };
    // Of the picture, the signature and the size count: a signature followed by filler passes. A
    // language that is not a string is let through, while a filename or choice of the wrong type
    // is refused. Asking for the dialog alone needs a filename and no bytes after the line feed.
    const Case cases[] = {
        {"line feed at 1023", png_body(header_1023, png), true, true},
        {"line feed at 1024", png_body(header_1024, png), true, false},
        {"72 MiB of PNG", png_body(R"({"filename":"a.png"})", largest), true, true},
        {"one byte more", png_body(R"({"filename":"a.png"})", too_large), true, false},
        {"further keys", png_body(R"( {"x":[1],"filename":"a","language":5} )", png), true, true},
        {"7 bytes", png_body(R"({"filename":"a.png"})", kSignature.substr(0, 7)), true, false},
        {"wrong signature", png_body(R"({"filename":"a.png"})", "\x89PNG\r\n\x1a\r"), true, false},
        {"number filename", png_body(R"({"filename":5})", png), true, false},
        {"empty object", png_body("{}", png), true, false},
        {"string header", png_body(R"("x")", png), true, false},
        {"bad JSON", png_body(R"({"filename":"a.png")", png), true, false},
        {"JSON argument body", png_body(R"({"filename":"a.png"})", png), false, false},
        {"the dialog alone", png_body(R"({"filename":"a.png","choose":true})", ""), true, true},
        {"the dialog alone with bytes", png_body(R"({"filename":"a.png","choose":true})", png), true, false},
        {"the dialog alone without a name", png_body(R"({"choose":true})", ""), true, false},
        {"a number choice", png_body(R"({"choice":5})", png), true, false},
        {"a choice without PNG", png_body(R"({"choice":"x"})", ""), true, false},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;  // cancels
        auto outcome = run(prepare_save_canvas_png, c.body, c.raw, &dialogs);
        if (c.accepted) {
            EXPECT_TRUE(outcome.ok) << c.name << ": " << outcome.text;
            // A cancelled dialog answers false when the picture came along, and null when the
            // dialog was asked for alone.
            EXPECT_TRUE(outcome.text == "false" || outcome.text == "null") << c.name;
            EXPECT_EQ(dialogs.requests.size(), 1u) << c.name;
        } else {
            EXPECT_FALSE(outcome.ok) << c.name;
            EXPECT_EQ(outcome.text, "Invalid PNG export data.") << c.name;
            EXPECT_TRUE(dialogs.requests.empty()) << c.name;
        }
    }
}

// Each save queues its own dialog answer, so the queue stays in step with the commands. The folder
// starts empty, and its list of names would show a leftover temporary file.
class SavePng : public ::testing::Test {
protected:
    Outcome save(std::optional<std::string> chosen, const std::string& language = "en") {
        dialogs.answer(std::move(chosen));
        json header{{"filename", "Plan - Main.png"}, {"language", language}};
        return run(prepare_save_canvas_png, png_body(header.dump(), picture), true, &dialogs);
    }

    TempFolder folder;
    ScriptedDialogs dialogs;
    const std::string picture = kSignature + std::string("\0IHDR\x01", 6);
};

TEST_F(SavePng, TheDialogProposesTheNameInTheHeadersLanguage) {
    EXPECT_EQ(save(std::nullopt, "zh-CN").text, "false");
    EXPECT_EQ(save(std::nullopt, "zh-cn").text, "false");
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs.requests[0].title, "导出 PNG");
    EXPECT_EQ(dialogs.requests[1].title, "Export PNG");
    EXPECT_EQ(dialogs.requests[0].filter_name, "PNG");
    EXPECT_EQ(dialogs.requests[0].extensions, std::vector<std::string>{"png"});
    EXPECT_EQ(dialogs.requests[0].proposed_name, "Plan - Main.png");
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

// The dialog was answered with "out" and the command adds .png itself, so the user never agreed to
// lose an existing out.png. The second save therefore fails with EEXIST, error 17, and the old
// content stays.
TEST_F(SavePng, ANameWithoutExtensionGetsPngAndNeverReplaces) {
    auto saved = save(folder / "out");
    ASSERT_TRUE(saved.ok) << saved.text;
    EXPECT_EQ(saved.text, "true");
    EXPECT_EQ(read_file(folder / "out.png"), picture);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.png"});

    write_file(folder / "out.png", "older");
    auto again = save(folder / "out");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.text, "File exists (os error 17)");
    EXPECT_EQ(read_file(folder / "out.png"), "older");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.png"});
}

// Here the full name was chosen, so the file is replaced under its own spelling, old.PNG. A name
// that ends in a dot has an extension, though an empty one, and is refused like picture.jpg, while
// a name without a dot gets .png added.
TEST_F(SavePng, AChosenPngIsReplacedAndOtherExtensionsAreRefused) {
    write_file(folder / "old.PNG", "older");
    ::chmod((folder / "old.PNG").c_str(), 0600);
    auto replaced = save(folder / "old.PNG");
    ASSERT_TRUE(replaced.ok) << replaced.text;
    EXPECT_EQ(read_file(folder / "old.PNG"), picture);

    EXPECT_EQ(save(folder / "picture.jpg").text, "Use a .png file extension.");
    EXPECT_EQ(save(folder / "picture.jpg", "zh-CN").text, "请使用 .png 文件扩展名。");
    EXPECT_EQ(save(folder / "picture.").text, "Use a .png file extension.");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"old.PNG"});
}

// The dialog alone, its choice answered; then the picture sent with the choice.
TEST_F(SavePng, TheDialogCanShowBeforeThePictureIsSentAndItsChoiceIsUsedOnce) {
    const auto choose = [&](std::optional<std::string> chosen, const std::string& language = "en") {
        dialogs.answer(std::move(chosen));
        json header{{"filename", "Plan - Main.png"}, {"language", language}, {"choose", true}};
        return run(prepare_save_canvas_png, png_body(header.dump(), ""), true, &dialogs);
    };
    // The header carries no filename: the place comes from the choice kept when the dialog was
    // answered.
    const auto send = [&](const std::string& choice) {
        return run(prepare_save_canvas_png, png_body(json{{"choice", choice}}.dump(), picture), true, &dialogs);
    };
    // Both parse and at throw when the text is a failure message or null, so a dialog that gave no
    // choice ends the test here.
    const auto choice_of = [](const Outcome& chosen) { return json::parse(chosen.text).at("choice").get<std::string>(); };

    EXPECT_EQ(choose(std::nullopt, "zh-CN").text, "null");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "导出 PNG");
    EXPECT_EQ(dialogs.requests[0].proposed_name, "Plan - Main.png");

    Outcome chosen = choose(folder / "out");
    ASSERT_TRUE(chosen.ok) << chosen.text;
    const std::string choice = choice_of(chosen);
    EXPECT_EQ(choice.size(), 32u);
    // Nothing is written until the picture comes.
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
    EXPECT_EQ(send("not-" + choice).text, "Invalid PNG export data.");
    // A wrong choice took the kept place away too.
    EXPECT_EQ(send(choice).text, "Invalid PNG export data.");
    EXPECT_EQ(folder.names(), std::vector<std::string>{});

    const std::string kept = choice_of(choose(folder / "out"));
    Outcome saved = send(kept);
    ASSERT_TRUE(saved.ok) << saved.text;
    EXPECT_EQ(saved.text, "true");
    EXPECT_EQ(read_file(folder / "out.png"), picture);
    EXPECT_EQ(send(kept).text, "Invalid PNG export data.");

    // A name without extension never replaces a file, not even one that came after the dialog.
    const std::string late = choice_of(choose(folder / "late"));
    // late.png did not exist when the dialog was answered, so the check has to be made when the
    // picture is written, not just when the place is chosen.
    write_file(folder / "late.png", "older");
    EXPECT_EQ(send(late).text, "File exists (os error 17)");
    EXPECT_EQ(read_file(folder / "late.png"), "older");
    // A file chosen in full is replaced; a cancelled dialog forgets an unused choice.
    const std::string replacing = choice_of(choose(folder / "late.png"));
    ASSERT_TRUE(send(replacing).ok);
    EXPECT_EQ(read_file(folder / "late.png"), picture);
    const std::string forgotten = choice_of(choose(folder / "other.png"));
    EXPECT_EQ(choose(std::nullopt).text, "null");
    EXPECT_EQ(send(forgotten).text, "Invalid PNG export data.");
    // The extension is checked when the dialog answers, before any picture.
    EXPECT_EQ(choose(folder / "picture.jpg", "zh-CN").text, "请使用 .png 文件扩展名。");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"late.png", "out.png"}));
}

TEST_F(SavePng, ANewFileTakesTheUsualPermissions) {
    // The umask belongs to the whole process, so it is set to a known value and put back before
    // the first ASSERT, which could leave the test early.
    const mode_t mask = ::umask(022);
    auto saved = save(folder / "fresh.png");
    ::umask(mask);
    ASSERT_TRUE(saved.ok) << saved.text;
    struct stat info {};
    ASSERT_EQ(::stat((folder / "fresh.png").c_str(), &info), 0);
    // 0666 without the bits of 022 is 0644. A private mode such as 0600 carried over from a
    // temporary file would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(SavePng, AFailedTemporaryFileNamesItsPath) {
    ::mkdir((folder / "locked").c_str(), 0500);
    std::string why;
    // Root ignores a missing write permission, so the save runs after become_unprivileged, in a
    // child so that later tests keep their rights. The text comes back as the result; without one,
    // the test is skipped with the reason in why.
    auto result = run_in_child(
        [&](std::string& reason) { return become_unprivileged(reason); },
        [&]() -> std::string { return save(folder / "locked/out.png").text; }, why);
    if (!result) GTEST_SKIP() << why;
    // The temporary file is made in the target's own folder. The rest of its name after .tmp is
    // left open.
    EXPECT_TRUE(result->starts_with("Permission denied (os error 13) at path \"" + folder.path() + "/locked/.tmp"))
        << *result;
    EXPECT_TRUE(fs::is_empty(folder / "locked"));
}

}  // namespace

namespace {

TEST(MediaJobs, AnyExceptionBecomesTheFailureText) {
    // The return type has to be written out: for a body that just throws it would be deduced as
    // void.
    auto out_of_memory = run_guarded([]() -> CommandOutcome { throw std::bad_alloc(); });
    ASSERT_FALSE(out_of_memory.ok());
    EXPECT_EQ(out_of_memory.error(), "the command failed unexpectedly: std::bad_alloc");
    auto other = run_guarded([]() -> CommandOutcome { throw 5; });
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error(), "the command failed unexpectedly");
}

}  // namespace
