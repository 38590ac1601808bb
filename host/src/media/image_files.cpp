/*
 * Reads a local picture for the page and runs the dialog that picks one. A read passes from text
 * to file in steps: the target is resolved, its extension checked, the entry's kind looked up, and
 * only then are bytes read. Both halves use the same extension list, so the dialog offers what the
 * reader accepts.
 */
#include "image_files.hpp"

#include "main/project_commands.hpp"
#include "main/url_text.hpp"
#include "media/local_paths.hpp"
#include "media/media_texts.hpp"
#include "platform/files.hpp"

namespace vellicor {

namespace {

// The comparison is exact, so the extension must already be in lower case, as lower_extension
// returns it. A name without an extension is refused.
bool is_image_extension(const std::optional<std::string>& extension) {
    if (!extension) return false;
    for (auto known : kImageExtensions)
        if (known == *extension) return true;
    return false;
}

}  // namespace

Result<std::string> read_image_file(std::string_view target, const std::optional<std::string>& project_path,
                                    const std::optional<ImageFilePart>& part) {
    auto path = resolve_local_path(target, project_path);
    if (!path) return path.failure();
    if (!is_image_extension(lower_extension(*path))) return fail(media_text::kUnsupportedImage);

    auto status = platform::status_of(*path, true);
    if (!status) return fail(media_text::kReadImage + status.error().text());
    if (status->kind != platform::EntryKind::Regular) return fail(media_text::kNotImageFile);

    // Opened without blocking and checked again: the entry may have changed
    // since it was looked at.
    auto bytes = part ? platform::read_file_part(*path, part->offset, part->length) : platform::read_regular_file(*path);
    if (!bytes) {
        // A directory, or an error with code 0, gets the same text as the kind check above; other
        // errors add the system's own description.
        if (bytes.error().is_directory() || bytes.error().code() == 0) return fail(media_text::kNotImageFile);
        return fail(media_text::kReadImage + bytes.error().text());
    }
    return std::move(bytes).value();
}

FileDialogRequest image_dialog(const std::optional<std::string>& language) {
    const bool chinese = is_chinese(language);
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = chinese ? "选择图片路径" : "Choose image path";
    request.filter_name = chinese ? "图片" : "Images";
    // The list is copied in its declared order, which is the order the dialog receives.
    request.extensions.assign(std::begin(kImageExtensions), std::end(kImageExtensions));
    return request;
}

Result<std::optional<std::string>> pick_image_file(DialogProvider* dialogs, const std::optional<std::string>& language) {
    if (!dialogs) return fail(kNoDialogWindow);
    auto chosen = dialogs->show(image_dialog(language));
    if (!chosen) return chosen.failure();
    // Cancelling is a success without a path, distinct from the failure returned above; hence the
    // two levels, a Result around an optional.
    if (!*chosen) return std::optional<std::string>();
    return std::optional<std::string>(to_valid_utf8(**chosen));
}

}  // namespace vellicor
