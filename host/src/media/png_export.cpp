#include "png_export.hpp"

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

Result<bool> save_png_export(DialogProvider* dialogs, const std::string& filename,
                             const std::optional<std::string>& language,
                             const std::optional<std::string>& project_path, std::string_view png) {
    if (!dialogs) return fail(kNoDialogWindow);
    auto chosen = dialogs->show(png_export_dialog(filename, language, project_path));
    if (!chosen) return chosen.failure();
    if (!*chosen) return false;

    std::string path = std::move(**chosen);
    // Only a name the user gave in full may replace a file.
    const bool named_with_extension = has_extension(path);
    const bool existed = named_with_extension && platform::status_of(path, true).ok();
    if (!named_with_extension) path += ".png";
    if (lower_extension(path) != "png")
        return fail(is_chinese(language) ? "请使用 .png 文件扩展名。" : "Use a .png file extension.");
    const auto folder = parent_folder(path);
    if (!folder) return fail(media_text::kInvalidPngExport);

    auto temp = write_temp_sibling(path, png, std::nullopt, TempFileTexts{"", ""});
    if (!temp) return temp.failure();
    auto renamed = existed ? platform::rename_replacing(temp->path, path) : platform::rename_no_replace(temp->path, path);
    if (!renamed) {
        discard_temp(*temp);
        return fail(renamed.error().text());
    }
    temp->file.close();
    (void)platform::sync_directory(folder->empty() ? "." : *folder);
    return true;
}

}  // namespace vellicor
