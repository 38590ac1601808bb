/*
 * Turns what a user typed into a local path, or into a failure text that says why not.
 * resolve_local_path sorts the text by its beginning and passes "file:" texts to file_url_to_path;
 * the rest is refused, taken as it is, or joined to the project's folder. The order of the tests
 * carries meaning, since several forms share their first characters. Whether the path exists is
 * left to the caller.
 */
#include "local_paths.hpp"

#include "main/path_text.hpp"
#include "main/url_text.hpp"
#include "media/media_texts.hpp"

namespace vellicor {

namespace {

// Only `text` is folded, so `lower` must be given in lower case. Bytes outside A to Z are compared
// as they are.
bool ascii_iequals(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_separator(char c) { return c == '/' || c == '\\'; }

// C0 controls, DEL, and the C1 controls U+0080..U+009F (C2 80..C2 9F in UTF-8).
bool has_control_character(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) return true;
        // C2 also begins printable characters, so the next byte decides: C2 85 is a control
        // character, C2 A0 (a no-break space) is not.
        if (byte == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return true;
        }
    }
    return false;
}

// "C:" at the start: a drive, with or without a root after it.
bool starts_with_drive(std::string_view text) { return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':'; }

// A first URL segment that Windows reads as a drive: "C:", "C|" or "C%3A".
bool is_drive_segment(std::string_view segment) {
    if (segment.size() == 2) return is_ascii_letter(segment[0]) && (segment[1] == ':' || segment[1] == '|');
    // Segments are tested before decoding, so the encoded colon has to be recognised in its
    // written form, with either case of "A".
    return segment.size() == 4 && is_ascii_letter(segment[0]) && ascii_iequals(segment.substr(1), "%3a");
}

}  // namespace

std::optional<std::string> lower_extension(std::string_view path) {
    std::string_view name = file_name(path);
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension: ".png" gives nothing, while "a.tar.GZ"
    // gives "gz".
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

Result<std::string> file_url_to_path(std::string_view url) {
    const Failure invalid = fail(media_text::kInvalidFileLink);
    if (url.size() < 5 || !ascii_iequals(url.substr(0, 5), "file:")) return invalid;
    std::string rest(url.substr(5));
    // File URLs are special URLs: "\" separates like "/".
    for (char& c : rest)
        if (c == '\\') c = '/';
    // Only a literal "?" or "#" is refused; a file name that holds one must write it as "%3F" or
    // "%23", which is decoded below.
    if (rest.find_first_of("?#") != std::string::npos) return invalid;

    std::string_view remaining = rest;
    if (remaining.starts_with("//")) {
        remaining.remove_prefix(2);
        const size_t end = remaining.find('/');
        std::string_view host = remaining.substr(0, end);
        if (!host.empty() && !ascii_iequals(host, "localhost")) return invalid;
        remaining = end == std::string_view::npos ? std::string_view() : remaining.substr(end);
    }
    while (remaining.starts_with('/')) remaining.remove_prefix(1);

    std::string path;
    bool first = true;
    for (;;) {
        const size_t end = remaining.find('/');
        std::string_view segment = remaining.substr(0, end);
        if (first && is_drive_segment(segment)) return invalid;
        first = false;
        std::string decoded = percent_decode_bytes(segment);
        if (decoded.find('/') != std::string::npos || decoded.find('\0') != std::string::npos) return invalid;
        if (!is_utf8(decoded)) return invalid;
        path += '/';
        path += decoded;
        // The last segment is added before the loop ends, even when it is empty, so a trailing "/"
        // is kept.
        if (end == std::string_view::npos) break;
        remaining.remove_prefix(end + 1);
    }
    return path;
}

Result<std::string> resolve_local_path(std::string_view target, const std::optional<std::string>& project_path) {
    if (target.empty() || has_control_character(target)) return fail(media_text::kInvalidLocalPath);
    // This must come before the test for two leading separators, which would match as well but
    // answer with a different text.
    if (target.starts_with("\\\\.\\")) return fail(media_text::kInvalidLocalPath);

    if (target.size() >= 5 && ascii_iequals(target.substr(0, 5), "file:")) return file_url_to_path(target);

    // Forms that only Windows reads as absolute: a drive ("C:\x", "C:x"), a
    // network or extended-length path ("\\server\share", "//server/share",
    // "\\?\C:\x") and a root without a drive ("\Docs").
    if (starts_with_drive(target)) return fail(media_text::kUseFullPath);
    // This must come before the "/" case below, or "//server/share" would pass as a local absolute
    // path.
    if (target.size() >= 2 && is_separator(target[0]) && is_separator(target[1])) return fail(media_text::kUseFullPath);
    if (target.front() == '\\') return fail(media_text::kUseFullPath);

    // Backslashes are kept here, since on Linux they are legal in a file name; only relative paths
    // have them replaced.
    if (target.front() == '/') return std::string(target);

    if (!project_path) return fail(media_text::kRelativeNeedsProject);
    const auto folder = parent_folder(*project_path);
    // A project path without a usable folder counts the same as no project: there is nothing to
    // join to.
    if (!folder || folder->empty()) return fail(media_text::kRelativeNeedsProject);
    std::string relative(target);
    // Documents written on Windows separate with "\".
    for (char& c : relative)
        if (c == '\\') c = '/';
    return join_path(*folder, relative);
}

}  // namespace vellicor
