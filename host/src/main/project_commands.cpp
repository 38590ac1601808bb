#include "project_commands.hpp"

#include "args.hpp"
#include "json_writer.hpp"
#include "one_time_choice.hpp"
#include "path_text.hpp"
#include "platform/files.hpp"
#include "project_files.hpp"

namespace vellicor {

namespace {

bool exists(const std::string& path) { return platform::status_of(path, true).ok(); }

Result<std::string> canonical_text(const std::string& path) {
    auto canonical = platform::canonical_path(path);
    if (!canonical) return fail(locate_project_error(canonical.error().text()));
    // A path that is not UTF-8 cannot travel to the page and back unchanged.
    if (!is_utf8(*canonical)) return fail(kPathNotUtf8);
    return std::move(canonical).value();
}

// Before a new file is created: its canonical folder must be UTF-8 too, or
// the saved file's path could not be handed back.
Status check_new_file_folder(const std::string& path) {
    auto folder = parent_folder(path);
    if (!folder) return done();
    auto canonical = platform::canonical_path(folder->empty() ? "." : *folder);
    if (canonical && !is_utf8(*canonical)) return fail(kPathNotUtf8);
    return done();
}

// A command that carries a project text takes it in one of two forms: a
// JSON object of arguments with the text as `contents`, or a raw body of the
// other arguments as one line of JSON, "\n", then the text's bytes as they
// are (what the page sends: nothing to unescape, nothing to copy).
Result<CommandArgs> project_text_args(const std::string& command, const Invocation& invocation) {
    if (!invocation.raw_body) return CommandArgs::parse(command, invocation.body);
    const size_t newline = invocation.body.find('\n');
    if (newline == std::string::npos)
        return fail("invalid args for command `" + command + "`: the arguments are not valid JSON");
    return CommandArgs::parse(command, std::string_view(invocation.body).substr(0, newline));
}

// The project text of such a command; a raw body is taken over for it.
Result<std::string> take_project_text(CommandArgs& args, const Invocation& invocation) {
    if (!invocation.raw_body) return args.take_text("contents");
    const size_t start = invocation.body.find('\n') + 1;
    std::string text = std::move(invocation.body);
    text.erase(0, start);
    return text;
}

CommandOutcome reply_of(Result<ProjectFileReply> opened) {
    if (!opened) return opened.failure();
    return project_file_reply(std::move(opened).value());
}

}  // namespace

CommandReply project_file_reply(ProjectFileReply reply) {
    std::string head = "{\"path\":";
    append_json_string(head, reply.path);
    head += "}\n";
    return CommandReply::project(std::move(head), std::move(reply.contents));
}

std::string locate_project_error(const std::string& system_error) { return "无法定位项目文件：" + system_error; }

FileDialogRequest open_project_dialog(const std::optional<std::string>& language) {
    const bool chinese = is_chinese(language);
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = chinese ? "打开项目" : "Open project";
    request.filter_name = chinese ? "Vellicor 项目" : "Vellicor projects";
    request.extensions = {"vellicor", "json"};
    return request;
}

FileDialogRequest save_project_dialog(const std::string& filename, const std::optional<std::string>& language,
                                      const std::optional<std::string>& project_path) {
    const bool chinese = is_chinese(language);
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = chinese ? "另存为本地项目" : "Save as local project";
    request.filter_name = chinese ? "Vellicor 项目" : "Vellicor projects";
    request.extensions = {"vellicor"};
    request.proposed_name = filename;
    request.project_path = project_path.value_or("");
    return request;
}

Result<ProjectFileReply> open_project_file(const std::string& path) {
    auto canonical = canonical_text(path);
    if (!canonical) return canonical.failure();
    auto text = read_project_file(*canonical);
    if (!text) return text.failure();
    return ProjectFileReply{std::move(text).value(), std::move(canonical).value()};
}

Result<std::optional<ProjectFileReply>> pick_and_load_project(DialogProvider* dialogs,
                                                              const std::optional<std::string>& language) {
    if (!dialogs) return fail(kNoDialogWindow);
    auto chosen = dialogs->show(open_project_dialog(language));
    if (!chosen) return chosen.failure();
    if (!*chosen) return std::optional<ProjectFileReply>();
    auto opened = open_project_file(**chosen);
    if (!opened) return opened.failure();
    return std::optional<ProjectFileReply>(std::move(opened).value());
}

Result<ProjectFileReply> open_project_at(const std::string& path) {
    if (path.empty() || path.front() != '/') return fail("项目路径必须为绝对路径。");
    return open_project_file(path);
}

Status save_project_to_path(const std::string& path, const std::string& contents) {
    return save_existing_project(path, contents);
}

namespace {

// The file that the save dialog chose for a copy. `existed`: the file was
// there when the dialog answered, so the dialog had the user confirm that it
// is to be replaced. A file that was not there then is never replaced, even
// when one has come there by the time the copy is written.
struct CopyPlace {
    std::string path;
    bool existed = false;
};

constexpr const char* kUnchosenFileExists = "同名项目已存在，请在保存对话框中明确选择该文件。";

Result<std::optional<CopyPlace>> choose_copy_place(DialogProvider* dialogs, const std::string& filename,
                                                   const std::optional<std::string>& language,
                                                   const std::optional<std::string>& project_path) {
    if (!dialogs) return fail(kNoDialogWindow);
    auto chosen = dialogs->show(save_project_dialog(filename, language, project_path));
    if (!chosen) return chosen.failure();
    if (!*chosen) return std::optional<CopyPlace>();

    CopyPlace place{std::move(**chosen)};
    if (!is_utf8(place.path)) return fail(kPathNotUtf8);
    if (has_extension(place.path)) {
        place.existed = exists(place.path);
    } else {
        // The user typed a name without the extension, which is added here:
        // the dialog never showed the file of that name as chosen.
        place.path += ".vellicor";
        if (exists(place.path)) return fail(kUnchosenFileExists);
    }
    return std::optional<CopyPlace>(std::move(place));
}

// Writes the copy; returns its canonical path.
Result<std::string> write_project_copy(const CopyPlace& place, const std::string& contents) {
    if (!exists(place.path)) {
        if (auto folder = check_new_file_folder(place.path); !folder) return folder.failure();
        if (auto created = create_file_atomic(place.path, contents); !created) return created.failure();
        return canonical_text(place.path);
    }
    // A file that has come there since the dialog answered was not confirmed.
    if (!place.existed) return fail(kUnchosenFileExists);
    auto canonical = canonical_text(place.path);
    if (!canonical) return canonical.failure();
    if (auto saved = save_existing_project(*canonical, contents); !saved) return saved.failure();
    return canonical;
}

}  // namespace

Result<std::optional<std::string>> save_project_copy(DialogProvider* dialogs, const std::string& contents,
                                                     const std::string& filename,
                                                     const std::optional<std::string>& language,
                                                     const std::optional<std::string>& project_path) {
    if (auto checked = validate_project_text(contents, has_json_padding(contents)); !checked) return checked.failure();
    auto chosen = choose_copy_place(dialogs, filename, language, project_path);
    if (!chosen) return chosen.failure();
    if (!*chosen) return std::optional<std::string>();
    auto written = write_project_copy(**chosen, contents);
    if (!written) return written.failure();
    return std::optional<std::string>(std::move(written).value());
}

namespace {

// The place chosen in the last save as dialog that was asked for before its text.
OneTimeChoice<CopyPlace>& pending_copy_place() {
    static OneTimeChoice<CopyPlace> place;
    return place;
}

}  // namespace

Result<std::optional<std::string>> choose_project_copy_place(DialogProvider* dialogs, const std::string& filename,
                                                             const std::optional<std::string>& language,
                                                             const std::optional<std::string>& project_path) {
    return pending_copy_place().choose([&] { return choose_copy_place(dialogs, filename, language, project_path); });
}

Result<std::string> save_project_to_chosen_place(const std::string& choice, const std::string& contents) {
    auto chosen = pending_copy_place().take(choice);
    if (!chosen) return fail(kCopyPlaceUnknown);
    if (auto checked = validate_project_text(contents, has_json_padding(contents)); !checked) return checked.failure();
    return write_project_copy(*chosen, contents);
}

Result<CommandPlan> prepare_open_project(const Invocation& invocation, const CommandServices& services) {
    auto args = CommandArgs::parse("open_project", invocation.body);
    if (!args) return args.failure();
    auto language = args->optional_text("language");
    if (!language) return language.failure();
    DialogProvider* dialogs = services.dialogs;
    return CommandPlan::blocking([dialogs, language = std::move(*language)]() -> CommandOutcome {
        auto picked = pick_and_load_project(dialogs, language);
        if (!picked) return picked.failure();
        if (!*picked) return CommandReply::null();
        return project_file_reply(std::move(**picked));
    });
}

Result<CommandPlan> prepare_open_recent_project(const Invocation& invocation, const CommandServices&) {
    auto args = CommandArgs::parse("open_recent_project", invocation.body);
    if (!args) return args.failure();
    auto path = args->text("path");
    if (!path) return path.failure();
    return CommandPlan::blocking([path = std::move(*path)]() { return reply_of(open_project_at(path)); });
}

Result<CommandPlan> prepare_save_project(const Invocation& invocation, const CommandServices&) {
    auto args = project_text_args("save_project", invocation);
    if (!args) return args.failure();
    auto path = args->text("path");
    if (!path) return path.failure();
    auto contents = take_project_text(*args, invocation);
    if (!contents) return contents.failure();
    return CommandPlan::blocking(
        [path = std::move(*path), contents = std::move(*contents)]() -> CommandOutcome {
            auto saved = save_project_to_path(path, contents);
            if (!saved) return saved.failure();
            return CommandReply::null();
        });
}

// Save as comes in one of three forms: the text with the dialog's settings
// (the text is checked, the dialog shown, then the file written); the
// dialog's settings with `choose` true and no text (the dialog alone, whose
// answer is kept for the text and replied as {"choice"}); or the text with
// that `choice` (written where the user chose).
Result<CommandPlan> prepare_save_project_as(const Invocation& invocation, const CommandServices& services) {
    auto args = project_text_args("save_project_as", invocation);
    if (!args) return args.failure();
    auto choice = args->optional_text("choice");
    if (!choice) return choice.failure();
    if (*choice) {
        auto contents = take_project_text(*args, invocation);
        if (!contents) return contents.failure();
        return CommandPlan::blocking(
            [choice = std::move(**choice), contents = std::move(*contents)]() -> CommandOutcome {
                auto saved = save_project_to_chosen_place(choice, contents);
                if (!saved) return saved.failure();
                return CommandReply::json_text(json_string(*saved));
            });
    }
    auto choose = args->optional_flag("choose");
    if (!choose) return choose.failure();
    std::string contents;
    if (!*choose) {
        auto taken = take_project_text(*args, invocation);
        if (!taken) return taken.failure();
        contents = std::move(taken).value();
    }
    auto filename = args->text("filename");
    if (!filename) return filename.failure();
    auto language = args->optional_text("language");
    if (!language) return language.failure();
    auto project_path = args->optional_text("projectPath");
    if (!project_path) return project_path.failure();
    DialogProvider* dialogs = services.dialogs;
    if (*choose) {
        return CommandPlan::blocking([dialogs, filename = std::move(*filename), language = std::move(*language),
                                      project_path = std::move(*project_path)]() -> CommandOutcome {
            auto chosen = choose_project_copy_place(dialogs, filename, language, project_path);
            if (!chosen) return chosen.failure();
            return choice_reply(*chosen);
        });
    }
    return CommandPlan::blocking([dialogs, contents = std::move(contents), filename = std::move(*filename),
                                  language = std::move(*language),
                                  project_path = std::move(*project_path)]() -> CommandOutcome {
        auto saved = save_project_copy(dialogs, contents, filename, language, project_path);
        if (!saved) return saved.failure();
        if (!*saved) return CommandReply::null();
        return CommandReply::json_text(json_string(**saved));
    });
}

}  // namespace vellicor
