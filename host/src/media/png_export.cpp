/*
 * Takes an exported PNG from the save dialog to the disk, either in one call or in two. Both ways
 * pick the target with choose_png_place and write it with write_png. The two-step way keeps the
 * place in a process-wide OneTimeChoice between the calls, so choose_png_export has to run before
 * save_png_to_choice. Whether a file may be overwritten is settled when the place is chosen and
 * travels to the write in PngPlace::replaces.
 */
#include "png_export.hpp"

#include "main/one_time_choice.hpp"
#include "main/path_text.hpp"
#include "main/project_commands.hpp"
#include "main/project_files.hpp"
#include "media/local_paths.hpp"
#include "media/media_texts.hpp"
#include "platform/files.hpp"

namespace vellicor {

FileDialogRequest png_export_dialog(const std::string& filename, const std::optional<std::string>& language,
                                    const std::optional<std::string>& project_path) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = is_chinese(language) ? "导出 PNG" : "Export PNG";
    request.filter_name = "PNG";
    request.extensions = {"png"};
    request.proposed_name = filename;
    request.project_path = project_path.value_or("");
    return request;
}

Result<std::optional<PngPlace>> choose_png_place(DialogProvider* dialogs, const std::string& filename,
                                                 const std::optional<std::string>& language,
                                                 const std::optional<std::string>& project_path) {
    if (!dialogs) return fail(kNoDialogWindow);
    auto chosen = dialogs->show(png_export_dialog(filename, language, project_path));
    if (!chosen) return chosen.failure();
    // Cancelling is a success with an empty optional, which callers must tell apart from a failed
    // dialog.
    if (!*chosen) return std::optional<PngPlace>();

    PngPlace place{std::move(**chosen)};
    // Only a name the user gave in full may replace a file.
    const bool named_with_extension = has_extension(place.path);
    // An existing "photo.png" typed in full gives replaces = true. A typed "photo" becomes
    // "photo.png" with replaces = false, so if that file exists the rename in write_png fails
    // instead of overwriting it.
    place.replaces = named_with_extension && platform::status_of(place.path, true).ok();
    if (!named_with_extension) place.path += ".png";
    if (lower_extension(place.path) != "png")
        return fail(is_chinese(language) ? "请使用 .png 文件扩展名。" : "Use a .png file extension.");
    if (!parent_folder(place.path)) return fail(media_text::kInvalidPngExport);
    return std::optional<PngPlace>(std::move(place));
}

Status write_png(const PngPlace& place, std::string_view png) {
    const auto folder = parent_folder(place.path);
    if (!folder) return fail(media_text::kInvalidPngExport);
    // The temporary file sits beside the target, so the rename stays within one folder and no
    // bytes are written under the chosen name itself.
    auto temp = write_temp_sibling(place.path, png, std::nullopt, TempFileTexts{"", ""});
    if (!temp) return temp.failure();
    auto renamed = place.replaces ? platform::rename_replacing(temp->path, place.path)
                                  : platform::rename_no_replace(temp->path, place.path);
    if (!renamed) {
        discard_temp(*temp);
        return fail(renamed.error().text());
    }
    // By now the picture has its final name, so a failed directory sync is ignored rather than
    // reported as a failed export. An empty folder means a bare file name, hence ".".
    temp->file.close();
    (void)platform::sync_directory(folder->empty() ? "." : *folder);
    return done();
}

Result<bool> save_png_export(DialogProvider* dialogs, const std::string& filename,
                             const std::optional<std::string>& language,
                             const std::optional<std::string>& project_path, std::string_view png) {
    auto place = choose_png_place(dialogs, filename, language, project_path);
    if (!place) return place.failure();
    if (!*place) return false;
    if (auto written = write_png(**place, png); !written) return written.failure();
    return true;
}

namespace {

// The place chosen in the last export's dialog that was shown before its PNG.
OneTimeChoice<PngPlace>& pending_png_place() {
    // One instance serves every export, which is how the second call finds what the first one
    // stored.
    static OneTimeChoice<PngPlace> place;
    return place;
}

}  // namespace

Result<std::optional<std::string>> choose_png_export(DialogProvider* dialogs, const std::string& filename,
                                                     const std::optional<std::string>& language,
                                                     const std::optional<std::string>& project_path) {
    return pending_png_place().choose([&] { return choose_png_place(dialogs, filename, language, project_path); });
}

Status save_png_to_choice(const std::string& choice, std::string_view png) {
    auto place = pending_png_place().take(choice);
    if (!place) return fail(media_text::kInvalidPngExport);
    return write_png(*place, png);
}

}  // namespace vellicor
