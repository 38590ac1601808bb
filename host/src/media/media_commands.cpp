/*
 * Turns the page's media calls into jobs for the blocking pool: opening a link, reading a picture,
 * picking one and exporting a PNG. Each prepare function reads and checks the arguments at once,
 * so a malformed call fails before a job exists. The job it returns owns its arguments and holds
 * plain pointers to the services, which must therefore outlive it. Files and dialogs are touched
 * only inside the job, whose result becomes the reply.
 */
#include "media_commands.hpp"

#include "main/args.hpp"
#include "main/one_time_choice.hpp"
#include "media/image_files.hpp"
#include "media/link_opening.hpp"
#include "media/media_texts.hpp"
#include "media/png_export.hpp"
#include "media/png_export_body.hpp"

namespace vellicor {

namespace {

// Holds its own strings, so a job can carry them after the parsed arguments are gone.
struct TargetArgs {
    std::string target;
    std::optional<std::string> project_path;
};

// Shared by the commands that take a link or path. `target` is required; a missing `projectPath`
// is passed on as nullopt and matters only when the target turns out to be relative.
Result<TargetArgs> target_args(const CommandArgs& args) {
    auto target = args.text("target");
    if (!target) return target.failure();
    auto project_path = args.optional_text("projectPath");
    if (!project_path) return project_path.failure();
    return TargetArgs{std::move(target).value(), std::move(project_path).value()};
}

// A part of the picture when `offset` or `length` is given: the page reads a
// large picture part after part, so that the web view never holds its input
// while the whole file passes.
Result<std::optional<ImageFilePart>> image_part(const CommandArgs& args) {
    auto offset = args.optional_count("offset");
    if (!offset) return offset.failure();
    auto length = args.optional_count("length");
    if (!length) return length.failure();
    // With neither field the result is nullopt, which makes the reader take the whole file.
    if (!*offset && !*length) return std::optional<ImageFilePart>();
    ImageFilePart part;
    // A field left out keeps the default of ImageFilePart: `length` 1000 alone reads from offset
    // 0, and `offset` 4096 alone reads from there to the end.
    part.offset = offset->value_or(part.offset);
    part.length = length->value_or(part.length);
    return std::optional<ImageFilePart>(part);
}

}  // namespace

Result<CommandPlan> prepare_open_comment_link(const Invocation& invocation, const CommandServices& services) {
    auto parsed = CommandArgs::parse(invocation.name, invocation.body);
    if (!parsed) return parsed.failure();
    auto args = target_args(*parsed);
    if (!args) return args.failure();
    LinkLauncher* launcher = services.links;
    return CommandPlan::blocking([launcher, args = std::move(args).value()]() -> CommandOutcome {
        // Tested when the job runs, so a host without a launcher reports the same failure as a
        // system that cannot open the link.
        if (!launcher) return fail(media_text::kSystemCannotOpen);
        auto opened = open_link_target(args.target, args.project_path, *launcher);
        if (!opened) return opened.failure();
        return CommandReply::null();
    });
}

Result<CommandPlan> prepare_read_image_path(const Invocation& invocation, const CommandServices&) {
    auto parsed = CommandArgs::parse(invocation.name, invocation.body);
    if (!parsed) return parsed.failure();
    auto args = target_args(*parsed);
    if (!args) return args.failure();
    auto part = image_part(*parsed);
    if (!part) return part.failure();
    return CommandPlan::blocking([args = std::move(args).value(), part = *part]() -> CommandOutcome {
        auto bytes = read_image_file(args.target, args.project_path, part);
        if (!bytes) return bytes.failure();
        // The picture goes back as raw bytes, not as JSON; a failure has already left as text
        // above.
        return CommandReply::bytes(std::move(bytes).value());
    });
}

Result<CommandPlan> prepare_choose_image_path(const Invocation& invocation, const CommandServices& services) {
    auto args = CommandArgs::parse(invocation.name, invocation.body);
    if (!args) return args.failure();
    auto language = args->optional_text("language");
    if (!language) return language.failure();
    DialogProvider* dialogs = services.dialogs;
    return CommandPlan::blocking([dialogs, language = std::move(language).value()]() -> CommandOutcome {
        auto chosen = pick_image_file(dialogs, language);
        if (!chosen) return chosen.failure();
        // A cancelled dialog answers null, which the page can tell from both a path and a failure.
        if (!*chosen) return CommandReply::null();
        return CommandReply::of(**chosen);
    });
}

Result<CommandPlan> prepare_save_canvas_png(const Invocation& invocation, const CommandServices& services) {
    // The export carries binary data, so a call whose body did not arrive raw is refused before
    // parsing.
    if (!invocation.raw_body) return fail(media_text::kInvalidPngExport);
    auto parsed = parse_png_export_body(invocation.body);
    if (!parsed) return parsed.failure();
    // Three routes follow. `choose` only asks for a destination and leaves the PNG bytes unused; a
    // `choice` saves to a destination picked earlier; with neither, one job does both. `choose`
    // wins when a `choice` comes with it.
    if (parsed->choose) {
        return CommandPlan::blocking([dialogs = services.dialogs, filename = std::move(parsed->filename),
                                      language = std::move(parsed->language),
                                      project_path = std::move(parsed->project_path)]() -> CommandOutcome {
            auto chosen = choose_png_export(dialogs, filename, language, project_path);
            if (!chosen) return chosen.failure();
            return choice_reply(*chosen);
        });
    }
    // The parsed picture is a view into the invocation's body, and the job will hold that text in
    // a string of its own. An offset stays valid there, where the view's pointer need not.
    const size_t png_start = static_cast<size_t>(parsed->png.data() - invocation.body.data());
    // The body moves into the job: an export of tens of megabytes is never copied.
    if (parsed->choice) {
        return CommandPlan::blocking(
            [choice = std::move(*parsed->choice), body = std::move(invocation.body), png_start]() -> CommandOutcome {
                // The picture is taken from its start to the end of the body, so it must be the
                // body's last part.
                auto saved = save_png_to_choice(choice, std::string_view(body).substr(png_start));
                if (!saved) return saved.failure();
                return CommandReply::of(true);
            });
    }
    // This route needs the dialogs and the picture together: the same job asks for the destination
    // and then writes, and the reply carries what save_png_export returned.
    return CommandPlan::blocking([dialogs = services.dialogs, filename = std::move(parsed->filename),
                                  language = std::move(parsed->language),
                                  project_path = std::move(parsed->project_path), body = std::move(invocation.body),
                                  png_start]() -> CommandOutcome {
        auto saved = save_png_export(dialogs, filename, language, project_path, std::string_view(body).substr(png_start));
        if (!saved) return saved.failure();
        return CommandReply::of(*saved);
    });
}

}  // namespace vellicor
