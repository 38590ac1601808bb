/*
 * Runs the commands that open and save projects against temporary folders and scripted dialogs,
 * comparing exact replies, failure texts and what is left on disk. Each test hands a prepare
 * function and a body to one helper, which decodes the arguments, runs the resulting job at once
 * and folds a failure of either stage into the same outcome. The scripted dialogs supply the path
 * a user would pick and record what was asked, so a test can also prove that no dialog was shown.
 * Saving a copy can take two calls, a choice of place and then the text, and state kept between
 * them ties the two together.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <string>
#include <vector>

#include "file_test_support.hpp"
#include "main/json_text.hpp"
#include "main/project_commands.hpp"

using namespace vellicor;
using namespace vellicor::testing_support;

namespace {

const std::string kProject = R"({"format":"vellicor","version":1,"name":"p","nodes":[],"edges":[],"templates":[]})";
// Has no nodes, edges or templates and is still accepted by the saves below, so the check before a
// save does not demand them. It differs from kProject so that reading a file back shows which text
// was written.
const std::string kOther = R"({"format":"vellicor","version":1,"name":"other"})";
// Valid JSON with another format value, so it passes the JSON check and meets the refusal for
// files that are not projects.
const std::string kNodeFile = R"({"format":"vellicor-node","version":1,"title":"n"})";
// The UTF-8 byte order mark.
const std::string kBom = "\xEF\xBB\xBF";

// The text holds a reply or a failure, and only ok tells which. The failure returns in run set
// just the first two fields, so project_file stays false for them.
struct Outcome {
    bool ok = false;
    std::string text;           // the reply's bytes, or the failure text
    bool project_file = false;  // a project file's reply: a line of JSON, then the file
};

// Runs a command as its task would: decode, then the blocking job.
Outcome run(CommandPrepare prepare, const std::string& body, DialogProvider* dialogs = nullptr, bool raw = false) {
    // Built anew for every run, so nothing a command stores in this object reaches the next call.
    // A null dialogs pointer stands for having no window to show a dialog in.
    CommandServices services;
    services.dialogs = dialogs;
    Invocation invocation{"", body, raw};
    auto plan = prepare(invocation, services);
    if (!plan) return {false, plan.error()};
    // The expectation is not fatal: a plan meant for another place is reported, and its job still
    // runs here on the test's own thread.
    EXPECT_EQ(plan->where, CommandPlan::Where::BlockingPool);
    auto outcome = plan->job();
    if (!outcome) return {false, outcome.error()};
    // Head and body are joined, so the tests fix the bytes of the whole reply but not where the
    // command splits them.
    return {true, outcome->head + outcome->body, outcome->project_file};
}

// dump() throws on a string that is not UTF-8, so a path holding such bytes cannot be passed
// through here.
std::string args(const json& object) { return object.dump(); }

// An opened project's reply: the path as one line of JSON, then the file's bytes.
std::string reply_text(const std::string& contents, const std::string& path) {
    // For the path /t/a and the contents {} this gives {"path":"/t/a"}, a line feed, then {}.
    return json{{"path", path}}.dump() + "\n" + contents;
}

// Gives an empty string when the path cannot be resolved, for example because the file does not
// exist, so call it once the file is there.
std::string canonical(const std::string& path) {
    // With a null buffer realpath allocates the result, which has to be copied before it is freed
    // below.
    char* resolved = ::realpath(path.c_str(), nullptr);
    std::string text = resolved ? resolved : "";
    ::free(resolved);
    return text;
}

}  // namespace

TEST(ProjectCommands, ArgumentErrors) {
    struct Case {
        CommandPrepare prepare;
        std::string body;
        std::string expected;
    };
    // The cases also fix the order of the checks. With both of its arguments wrong, save_project
    // reports path first; save_project_as reports the missing contents before the filename of the
    // wrong type. No dialogs are supplied, and the argument error still wins over the lack of a
    // window.
    const std::vector<Case> cases = {
        {prepare_save_project, R"({"path":"/x"})",
         "invalid args `contents` for command `save_project`: command save_project missing required key contents"},
        {prepare_save_project, R"({"contents":"{}"})",
         "invalid args `path` for command `save_project`: command save_project missing required key path"},
        {prepare_save_project, R"({"path":5,"contents":5})",
         "invalid args `path` for command `save_project`: invalid type: integer `5`, expected a string"},
        {prepare_open_recent_project, R"({"path":5})",
         "invalid args `path` for command `open_recent_project`: invalid type: integer `5`, expected a string"},
        {prepare_open_project, R"({"language":5})",
         "invalid args `language` for command `open_project`: invalid type: integer `5`, expected a string"},
        {prepare_save_project_as, R"({"contents":"{}","language":"en"})",
         "invalid args `filename` for command `save_project_as`: command save_project_as missing required key filename"},
        {prepare_save_project_as, R"({"filename":1,"language":2})",
         "invalid args `contents` for command `save_project_as`: command save_project_as missing required key contents"},
    };
    for (const auto& c : cases) {
        Outcome outcome = run(c.prepare, c.body);
        EXPECT_FALSE(outcome.ok) << c.body;
        EXPECT_EQ(outcome.text, c.expected);
    }
}

TEST(ProjectCommands, OpenDialogFollowsTheLanguage) {
    struct Case {
        std::string body;
        std::string title;
        std::string filter;
    };
    // Only the exact tag zh-CN selects Chinese. Another letter case, another language, null and a
    // missing key all fall back to English.
    const std::vector<Case> cases = {
        {R"({"language":"zh-CN"})", "打开项目", "Vellicor 项目"},
        {R"({"language":"zh-cn"})", "Open project", "Vellicor projects"},
        {R"({"language":"en"})", "Open project", "Vellicor projects"},
        {R"({"language":null})", "Open project", "Vellicor projects"},
        {R"({})", "Open project", "Vellicor projects"},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;  // answers nothing: cancelled
        Outcome outcome = run(prepare_open_project, c.body, &dialogs);
        EXPECT_TRUE(outcome.ok);
        // Cancelling is a success whose reply is JSON null, not a failure.
        EXPECT_EQ(outcome.text, "null");
        // Fatal, because the next line would otherwise index an empty list.
        ASSERT_EQ(dialogs.requests.size(), 1u);
        const auto& request = dialogs.requests[0];
        EXPECT_EQ(request.kind, FileDialogRequest::Kind::Open);
        EXPECT_EQ(request.title, c.title) << c.body;
        EXPECT_EQ(request.filter_name, c.filter);
        EXPECT_EQ(request.extensions, (std::vector<std::string>{"vellicor", "json"}));
        EXPECT_EQ(request.proposed_name, "");
    }
}

TEST(ProjectCommands, OpenProjectReadsTheChosenFile) {
    TempFolder folder;
    // Two marks, a blank and a line feed come before the JSON. The check has to tolerate them,
    // while the reply has to carry them unchanged.
    const std::string text = kBom + kBom + " \n" + kProject;
    write_file(folder / "plan.json", text);
    ::symlink((folder / "plan.json").c_str(), (folder / "link.vellicor").c_str());
    ScriptedDialogs dialogs;
    dialogs.answer(folder / "link.vellicor");
    Outcome outcome = run(prepare_open_project, "{}", &dialogs);
    ASSERT_TRUE(outcome.ok) << outcome.text;
    // the marks kept, the link's target named.
    EXPECT_TRUE(outcome.project_file);
    EXPECT_EQ(outcome.text, reply_text(text, canonical(folder / "plan.json")));
    // Looks at the seam between the two parts. If the path line is 20 bytes long, its closing
    // brace is at 19 and the first line feed at 20, so the pattern must be found at 20 - 1 = 19.
    EXPECT_EQ(outcome.text.find("}\n\xEF\xBB\xBF\xEF\xBB\xBF \n{"), outcome.text.find('\n') - 1);

    // The provider's own failure text reaches the reply with nothing added.
    dialogs.refuse("the dialog failed");
    EXPECT_EQ(run(prepare_open_project, "{}", &dialogs).text, "the dialog failed");
    EXPECT_EQ(run(prepare_open_project, "{}", nullptr).text, kNoDialogWindow);
}

TEST(ProjectCommands, OpenRecentProject) {
    TempFolder folder;
    // Marks are skipped only at the very start: several of them followed by blanks are fine, but
    // the blank before the mark in the next file makes it invalid JSON.
    write_file(folder / "ok.vellicor", kBom + kBom + "  " + kProject);
    write_file(folder / "blank-bom.vellicor", " " + kBom + kProject);
    // The byte E9 opens a three-byte sequence in UTF-8, but a quote follows it. The file is
    // therefore refused while being read, with a different text from the one for invalid JSON.
    write_file(folder / "latin1.vellicor", "{\"name\":\"caf\xE9\"}");
    write_file(folder / "node.vellicor", kNodeFile);
    write_file(folder / "\xFF.vellicor", kProject);
    struct Case {
        std::string path;
        bool ok;
        std::string text;
    };
    // Absolute means starting with a slash, so the forms with a drive letter or a backslash are
    // refused like any relative path. A missing file fails while it is being located, before any
    // reading.
    const std::vector<Case> cases = {
        {folder / "ok.vellicor", true, reply_text(kBom + kBom + "  " + kProject, canonical(folder / "ok.vellicor"))},
        {folder / "blank-bom.vellicor", false, "项目文件不是有效的 JSON。"},
        {folder / "latin1.vellicor", false, "无法读取项目：stream did not contain valid UTF-8"},
        {folder / "node.vellicor", false, "文件不是 Vellicor 项目。"},
        {folder / "gone.vellicor", false, "无法定位项目文件：No such file or directory (os error 2)"},
        {"plan.vellicor", false, "项目路径必须为绝对路径。"},
        {"C:\\plan.vellicor", false, "项目路径必须为绝对路径。"},
        {"\\plan.vellicor", false, "项目路径必须为绝对路径。"},
        {"", false, "项目路径必须为绝对路径。"},
    };
    for (const auto& c : cases) {
        Outcome outcome = run(prepare_open_recent_project, args({{"path", c.path}}));
        EXPECT_EQ(outcome.ok, c.ok) << c.path;
        EXPECT_EQ(outcome.text, c.text) << c.path;
    }
    // Such a path cannot come from the page, but a link can lead to it.
    ::symlink((folder / "\xFF.vellicor").c_str(), (folder / "to-latin1-name.vellicor").c_str());
    // The link's own name is plain ASCII, so the refusal must come from the resolved path, which
    // the reply would have to name.
    Outcome outcome = run(prepare_open_recent_project, args({{"path", folder / "to-latin1-name.vellicor"}}));
    EXPECT_EQ(outcome.text, kPathNotUtf8);
}

TEST(ProjectCommands, SaveProject) {
    TempFolder folder;
    const std::string path = folder / "plan.vellicor";
    write_file(path, kProject);
    Outcome saved = run(prepare_save_project, args({{"path", path}, {"contents", kOther}}));
    EXPECT_TRUE(saved.ok) << saved.text;
    EXPECT_EQ(saved.text, "null");
    EXPECT_EQ(read_file(path), kOther);

    // This command only writes over a file that exists. The listing below shows that a failed
    // attempt creates neither the file nor a temporary one.
    Outcome gone = run(prepare_save_project, args({{"path", folder / "gone.vellicor"}, {"contents", kProject}}));
    EXPECT_EQ(gone.text, "无法写入原项目文件：No such file or directory (os error 2)");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plan.vellicor"});
}

// The page sends the text as raw bytes after one line of the other arguments.
TEST(ProjectCommands, SaveProjectFromARawBody) {
    TempFolder folder;
    const std::string path = folder / "plan.vellicor";
    const std::string header = args({{"path", path}});
    const std::string unicode = R"({"format":"vellicor","version":1,"name":"计划 😀 \"a\"\n"})";
    struct Case {
        std::string body;
        bool ok;
        std::string text;     // the reply, or the failure text
        std::string written;  // the file afterwards
    };
    // The first line feed ends the arguments. A header without one is refused as bad arguments
    // although it is valid JSON by itself; a header with one and no text after it is refused as a
    // bad project. Cutting kOther to 20 bytes leaves {"format":"vellicor" without its closing
    // brace. In the last case the contents key in the header does not make up for the missing
    // path.
    const std::vector<Case> cases = {
        {header + "\n" + kOther, true, "null", kOther},
        {header + "\n" + unicode, true, "null", unicode},
        // A second line feed belongs to the text.
        {header + "\n\n" + kOther + "\n", true, "null", "\n" + kOther + "\n"},
        {header + "\n" + kBom + kOther, true, "null", kBom + kOther},
        {header + "\n" + kNodeFile, false, "文件不是 Vellicor 项目。", kProject},
        // Bytes that are no UTF-8.
        {header + "\n" + "{\"format\":\"vellicor\",\"version\":1,\"name\":\"\xFF\"}", false, "项目文件不是有效的 JSON。", kProject},
        {header + "\n" + kOther.substr(0, 20), false, "项目文件不是有效的 JSON。", kProject},
        {header + "\n", false, "项目文件不是有效的 JSON。", kProject},
        {header, false, "invalid args for command `save_project`: the arguments are not valid JSON", kProject},
        {"{\"path\":\"/x\"" + std::string("\n") + kOther, false,
         "invalid args for command `save_project`: the arguments are not valid JSON", kProject},
        {args({{"contents", kOther}}) + "\n" + kOther, false,
         "invalid args `path` for command `save_project`: command save_project missing required key path", kProject},
    };
    for (const auto& c : cases) {
        // Accepted cases replace the file, so it is put back each time; otherwise a later refusal
        // would be compared with the wrong text.
        write_file(path, kProject);
        Outcome outcome = run(prepare_save_project, c.body, nullptr, true);
        EXPECT_EQ(outcome.ok, c.ok) << c.body;
        EXPECT_EQ(outcome.text, c.text) << c.body;
        EXPECT_EQ(read_file(path), c.written) << c.body;
        // Holds for accepted and refused cases alike: no temporary file stays behind.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"plan.vellicor"});
    }
}

TEST(ProjectCommands, SaveAsFromARawBody) {
    TempFolder folder;
    ScriptedDialogs dialogs;
    dialogs.answer(folder / "plan");
    const std::string header = args({{"filename", "计划"}, {"language", "zh-CN"}});
    Outcome saved = run(prepare_save_project_as, header + "\n" + kOther, &dialogs, true);
    EXPECT_TRUE(saved.ok) << saved.text;
    // The reply is a bare JSON string with the path written to, including the extension that was
    // added to the chosen name.
    EXPECT_EQ(saved.text, json(canonical(folder.path()) + "/plan.vellicor").dump());
    EXPECT_EQ(read_file(folder / "plan.vellicor"), kOther);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].proposed_name, "计划");
    EXPECT_EQ(dialogs.requests[0].title, "另存为本地项目");

    Outcome invalid = run(prepare_save_project_as, header + "\n" + kNodeFile, &dialogs, true);
    EXPECT_EQ(invalid.text, "文件不是 Vellicor 项目。");
    EXPECT_EQ(dialogs.requests.size(), 1u);  // checked before any dialog
}

TEST(ProjectCommands, SaveAsChoosesThePlaceBeforeTheTextComes) {
    TempFolder folder;
    write_file(folder / "taken.vellicor", kProject);
    ScriptedDialogs dialogs;
    // First call of the pair: it asks for a place and sends no contents, which choose makes
    // acceptable.
    const auto choose = [&](const std::string& filename) {
        return run(prepare_save_project_as, args({{"filename", filename}, {"language", "zh-CN"}, {"choose", true}}), &dialogs);
    };
    // Second call: the raw header carries only the choice, so neither the filename nor the path is
    // sent again.
    const auto send = [&](const std::string& choice, const std::string& text) {
        return run(prepare_save_project_as, args({{"choice", choice}}) + "\n" + text, &dialogs, true);
    };
    // Throws when the text is null or a failure message, so a choice that unexpectedly failed ends
    // the test here and no made-up value is sent.
    const auto choice_of = [](const Outcome& chosen) { return json::parse(chosen.text).at("choice").get<std::string>(); };

    // Cancelled: nothing is kept, and nothing can be sent.
    Outcome cancelled = choose("计划");
    EXPECT_TRUE(cancelled.ok);
    EXPECT_EQ(cancelled.text, "null");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "另存为本地项目");
    EXPECT_EQ(dialogs.requests[0].proposed_name, "计划");

    // Chosen: the path is kept, nothing is written until the text comes.
    dialogs.answer(folder / "plan");
    Outcome chosen = choose("plan");
    ASSERT_TRUE(chosen.ok) << chosen.text;
    const std::string choice = choice_of(chosen);
    EXPECT_EQ(choice.size(), 32u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"taken.vellicor"});
    // Nearly the right value, to show that the comparison is on the whole string.
    EXPECT_EQ(send("not-" + choice, kOther).text, kCopyPlaceUnknown);
    // A wrong choice took the kept place away too: only one attempt.
    EXPECT_EQ(send(choice, kOther).text, kCopyPlaceUnknown);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"taken.vellicor"});

    // A dialog cancelled after a choice forgets it.
    dialogs.answer(folder / "plan");
    const std::string forgotten = choice_of(choose("plan"));
    // No answer is queued, so this second dialog counts as cancelled.
    EXPECT_EQ(choose("plan").text, "null");
    EXPECT_EQ(send(forgotten, kOther).text, kCopyPlaceUnknown);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"taken.vellicor"});

    dialogs.answer(folder / "plan");
    const std::string second = choice_of(choose("plan"));
    // The same folder and name give a new value each time, so a value left over from an earlier
    // choice does not fit a later one.
    EXPECT_NE(second, choice);
    Outcome saved = send(second, kOther);
    EXPECT_TRUE(saved.ok) << saved.text;
    EXPECT_EQ(saved.text, json(folder.path() + "/plan.vellicor").dump());
    EXPECT_EQ(read_file(folder / "plan.vellicor"), kOther);
    // Sends a different text on purpose: if the place were still usable, the file would change
    // from kOther to kProject and the next line would show it.
    EXPECT_EQ(send(second, kProject).text, kCopyPlaceUnknown);  // used once
    EXPECT_EQ(read_file(folder / "plan.vellicor"), kOther);

    // A file that comes to the chosen place after the dialog answered and
    // before the text is not replaced, whether the name was typed with the
    // extension or without it: the dialog did not have the user confirm it.
    for (const std::string typed : {"late", "late.vellicor"}) {
        // Both spellings lead to late.vellicor, the first by having the extension added.
        dialogs.answer(folder / typed);
        const std::string late = choice_of(choose("late"));
        // Written between the two calls, so the file was absent when the place was chosen and
        // present when the text arrives.
        write_file(folder / "late.vellicor", kProject);
        EXPECT_EQ(send(late, kOther).text, "同名项目已存在，请在保存对话框中明确选择该文件。") << typed;
        EXPECT_EQ(read_file(folder / "late.vellicor"), kProject) << typed;
        ::unlink((folder / "late.vellicor").c_str());
    }
    // A file that was there when the dialog answered was confirmed there, and
    // is replaced; so is one confirmed that has gone meanwhile made anew.
    write_file(folder / "confirmed.vellicor", kProject);
    dialogs.answer(folder / "confirmed.vellicor");
    // The file was there at the time of the choice and the dialog named it in full, so it counts
    // as confirmed. What matters is its state when the dialog answered, not when the text comes.
    Outcome replaced = send(choice_of(choose("confirmed")), kOther);
    EXPECT_TRUE(replaced.ok) << replaced.text;
    EXPECT_EQ(read_file(folder / "confirmed.vellicor"), kOther);
    dialogs.answer(folder / "confirmed.vellicor");
    const std::string gone = choice_of(choose("confirmed"));
    ::unlink((folder / "confirmed.vellicor").c_str());
    EXPECT_TRUE(send(gone, kProject).ok);
    EXPECT_EQ(read_file(folder / "confirmed.vellicor"), kProject);
    ::unlink((folder / "confirmed.vellicor").c_str());

    // The text is checked before it is written; the chosen names keep their rules.
    dialogs.answer(folder / "checked.vellicor");
    // The first call has no text to check, so a node file can only be refused at the second.
    EXPECT_EQ(send(choice_of(choose("x")), kNodeFile).text, "文件不是 Vellicor 项目。");
    dialogs.answer(folder / "taken");
    // Refused at the choice already. The dialog was answered with "taken", so the user never
    // confirmed replacing taken.vellicor, which the added extension would lead to.
    EXPECT_EQ(choose("x").text, "同名项目已存在，请在保存对话框中明确选择该文件。");
    EXPECT_EQ(read_file(folder / "taken.vellicor"), kProject);
    // Neither checked.vellicor nor a temporary file is left by the refused calls above.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"plan.vellicor", "taken.vellicor"}));
    EXPECT_EQ(run(prepare_save_project_as, args({{"filename", "x"}, {"choose", true}}), nullptr).text, kNoDialogWindow);
}

TEST(ProjectCommands, SaveProjectRefusesANodeFileAndTouchesNothing) {
    TempFolder folder;
    const std::string path = folder / "plan.vellicor";
    write_file(path, kProject);
    const auto before = identity_of(path);
    // Set up after the file is written and its identity taken, so that preparation is not counted.
    // Without IN_NONBLOCK the read below would wait forever when nothing happened. IN_OPEN is
    // watched as well, so even opening the file just to read it would show.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, folder.path().c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_DELETE | IN_OPEN);
    Outcome outcome = run(prepare_save_project, args({{"path", path}, {"contents", kNodeFile}}));
    char buffer[4096];
    // Has to come before read_file below, which opens the file and would itself raise an event.
    const ssize_t events = ::read(watch, buffer, sizeof buffer);
    ::close(watch);
    EXPECT_EQ(outcome.text, "文件不是 Vellicor 项目。");
    EXPECT_EQ(read_file(path), kProject);
    EXPECT_EQ(identity_of(path), before);
    // With nothing queued the read returns -1; a single event would give a positive number of
    // bytes.
    EXPECT_LE(events, 0) << "the folder saw file activity";
}

TEST(ProjectCommands, SaveAsDialogAndInvalidText) {
    ScriptedDialogs dialogs;
    // An answer is not even queued: the text is refused while the request list is still empty.
    Outcome invalid = run(prepare_save_project_as, args({{"contents", kNodeFile}, {"filename", "plan"}}), &dialogs);
    EXPECT_EQ(invalid.text, "文件不是 Vellicor 项目。");
    EXPECT_TRUE(dialogs.requests.empty());  // checked before any dialog

    Outcome cancelled = run(prepare_save_project_as,
                            args({{"contents", kProject}, {"filename", "计划 1"}, {"language", "zh-CN"}}), &dialogs);
    EXPECT_TRUE(cancelled.ok);
    EXPECT_EQ(cancelled.text, "null");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs.requests[0].title, "另存为本地项目");
    EXPECT_EQ(dialogs.requests[0].filter_name, "Vellicor 项目");
    // Saving offers only the project's own extension, while the open dialog also lists json.
    EXPECT_EQ(dialogs.requests[0].extensions, std::vector<std::string>{"vellicor"});
    EXPECT_EQ(dialogs.requests[0].proposed_name, "计划 1");

    (void)run(prepare_save_project_as, args({{"contents", kProject}, {"filename", "x"}}), &dialogs);
    // Index 1 is the second request overall, since the invalid text at the start never reached a
    // dialog. With no language given the wording is English.
    EXPECT_EQ(dialogs.requests[1].title, "Save as local project");
    EXPECT_EQ(dialogs.requests[1].filter_name, "Vellicor projects");

    EXPECT_EQ(run(prepare_save_project_as, args({{"contents", kProject}, {"filename", "x"}}), nullptr).text,
              kNoDialogWindow);
}

TEST(ProjectCommands, SaveAsChosenNames) {
    TempFolder folder;
    write_file(folder / "taken.vellicor", kProject);
    write_file(folder / "existing.json", kProject);
    write_file(folder / "target.vellicor", kProject);
    ::symlink((folder / "target.vellicor").c_str(), (folder / "link.vellicor").c_str());
    ::mkdir((folder / "dir.vellicor").c_str(), 0700);
    struct Case {
        std::string chosen;
        bool ok;
        std::string reply;    // the path replied (as JSON), or the failure text
        std::string written;  // the file that holds the new text afterwards, if any
    };
    const auto quoted = [](const std::string& path) { return json(path).dump(); };
    // The extension is added only to a name that has none. The leading dot of .hidden does not
    // count as one, but the trailing dot of "dotted." does, so that name stays as it is. A name
    // that only collides after the addition is refused, even if a folder holds it; dir.vellicor,
    // chosen in full, gets past that check and fails at the write. A link is followed, and the
    // reply names its target.
    const std::vector<Case> cases = {
        {folder / "plan", true, quoted(folder.path() + "/plan.vellicor"), folder / "plan.vellicor"},
        {folder / ".hidden", true, quoted(folder.path() + "/.hidden.vellicor"), folder / ".hidden.vellicor"},
        {folder / "dotted.", true, quoted(folder.path() + "/dotted."), folder / "dotted."},
        {folder / "taken", false, "同名项目已存在，请在保存对话框中明确选择该文件。", ""},
        {folder / "dir", false, "同名项目已存在，请在保存对话框中明确选择该文件。", ""},
        {folder / "existing.json", true, quoted(folder.path() + "/existing.json"), folder / "existing.json"},
        {folder / "link.vellicor", true, quoted(folder.path() + "/target.vellicor"), folder / "target.vellicor"},
        {folder / "dir.vellicor", false, "无法写入原项目文件：Is a directory (os error 21)", ""},
        {folder / "missing/plan.vellicor", false, "", ""},
        {folder / "bad\xFF", false, kPathNotUtf8, ""},
    };
    const std::string canonical_folder = canonical(folder.path());
    // The expected replies are built from folder.path(), which is only right if no part of it is a
    // link. Fatal, since otherwise every reply would seem wrong.
    ASSERT_EQ(canonical_folder, folder.path());
    for (const auto& c : cases) {
        // New for each case, so that an unused answer or an old request cannot leak into the next
        // one.
        ScriptedDialogs dialogs;
        dialogs.answer(c.chosen);
        // The filename only proposes a name to the dialog; the path it answers with decides where
        // the text goes.
        Outcome outcome = run(prepare_save_project_as, args({{"contents", kOther}, {"filename", "ignored"}}), &dialogs);
        EXPECT_EQ(outcome.ok, c.ok) << c.chosen << ": " << outcome.text;
        // An empty reply marks a case whose text is left open, here the one with the missing
        // folder.
        if (!c.reply.empty()) {
            EXPECT_EQ(outcome.text, c.reply) << c.chosen;
        }
        if (!c.written.empty()) {
            EXPECT_EQ(read_file(c.written), kOther) << c.chosen;
        }
    }
    EXPECT_EQ(read_file(folder / "taken.vellicor"), kProject);
    // The target received the text and the link itself is still a link, so the write did not
    // replace it with a plain file.
    EXPECT_TRUE(fs::is_symlink(folder / "link.vellicor"));
    // rfind with position 0 tests for a prefix: it gives 0 for a name starting with .tmp and npos
    // for one such as .hidden.vellicor.
    for (const auto& name : folder.names()) EXPECT_NE(name.rfind(".tmp", 0), 0u) << name;
}

TEST(ProjectCommands, SaveAsRefusesAFolderThatIsNotUtf8BeforeWriting) {
    TempFolder folder;
    ::mkdir((folder / "\xFF").c_str(), 0700);
    ::symlink((folder / "\xFF").c_str(), (folder / "plain").c_str());
    ScriptedDialogs dialogs;
    // The chosen path is itself valid UTF-8; only the folder behind the link has a name that is
    // not.
    dialogs.answer(folder / "plain/plan.vellicor");
    Outcome outcome = run(prepare_save_project_as, args({{"contents", kProject}, {"filename", "plan"}}), &dialogs);
    EXPECT_EQ(outcome.text, kPathNotUtf8);
    // The path must be refused before anything is written, or a copy would stay in a place that
    // the reply cannot name.
    EXPECT_TRUE(fs::is_empty(folder / "\xFF"));
}

TEST(ProjectCommands, OpenedProjectReplyIsThePathThenTheFileAsItIs) {
    TempFolder folder;
    struct Case {
        std::string name;
        std::string text;
    };
    // Left open after the comma; each case that uses it adds the remaining keys and the closing
    // brace.
    const std::string project_start = R"({"format":"vellicor","version":1,)";
    const std::vector<Case> cases = {
        {"plain.vellicor", kProject},
        {"marks.vellicor", kBom + kBom + "\r\n" + kProject + "\r\n"},
        {"项目 \"引号\" 😀.vellicor",
         project_start + R"("name":"项目 😀 \"\\\n","nodes":[],"edges":[],"templates":[],"x":"\u2028\ud83d\ude00"})"},
        {"line\nfeed.vellicor", project_start + "\n\t\"name\": \"名\"\n}"},
    };
    for (const auto& c : cases) {
        write_file(folder / c.name, c.text);
        Outcome outcome = run(prepare_open_recent_project, args({{"path", folder / c.name}}));
        ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.text;
        EXPECT_TRUE(outcome.project_file);
        // One line of JSON (a line feed in the path is escaped), then the bytes on disk.
        const std::string path = canonical(folder / c.name);
        EXPECT_EQ(outcome.text, reply_text(c.text, path)) << c.name;
        // Splits the reply as a reader would, at the first line feed, and parses the head on its
        // own. The comparison above builds its expected text with the same dump(), so this shows
        // separately that the path survives.
        const size_t newline = outcome.text.find('\n');
        auto head = parse_json_text(outcome.text.substr(0, newline));
        ASSERT_TRUE(head) << c.name;
        EXPECT_EQ(*head, json({{"path", path}}));
        EXPECT_EQ(outcome.text.substr(newline + 1), c.text);
    }
    // Failures and a cancelled dialog answer as before.
    write_file(folder / "lone.vellicor", project_start + "\"name\":\"\xED\xA0\xBD\"}");
    // The bytes ED A0 BD encode half of a surrogate pair directly, which UTF-8 forbids. The
    // escaped pair in the table above is plain ASCII on disk and therefore passes.
    Outcome lone = run(prepare_open_recent_project, args({{"path", folder / "lone.vellicor"}}));
    EXPECT_FALSE(lone.ok);
    EXPECT_EQ(lone.text, "无法读取项目：stream did not contain valid UTF-8");
    ScriptedDialogs dialogs;
    Outcome cancelled = run(prepare_open_project, "{}", &dialogs);
    EXPECT_TRUE(cancelled.ok);
    // Keeps a cancelled dialog apart from an opened project: without a path line and a file, the
    // reply must not be marked as one.
    EXPECT_FALSE(cancelled.project_file);
    EXPECT_EQ(cancelled.text, "null");
}
