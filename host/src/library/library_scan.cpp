#include "library/library_scan.hpp"

#include <algorithm>
#include <cstdint>

#include "library/library_paths.hpp"
#include "main/json_writer.hpp"
#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "main/url_text.hpp"
#include "platform/files.hpp"
#include "platform/memory.hpp"

namespace vellicor {

namespace {

// A reply's first buffer: enough for a library of about a thousand files,
// and large enough for huge pages.
constexpr size_t kFirstReplySize = size_t{4} << 20;

struct Pending {
    std::string folder;        // on disk, canonical
    std::string library_path;  // "" for the root
    std::uint64_t mount;
};

// Walks the library, calling `folder(path)`, `file(path, text)` and
// `error(path)` in the order the entries are met. The text passed to `file`
// is reused for the next file.
template <class Folder, class File, class Error>
Status walk_library(const std::string& root, Folder&& folder, File&& file, Error&& error) {
    auto root_status = platform::status_of(root, true);
    if (!root_status) return fail(root_status.error().text());

    std::string text;
    std::vector<Pending> stack{{root, std::string(), root_status->mount}};
    while (!stack.empty()) {
        Pending popped = std::move(stack.back());
        stack.pop_back();
        auto opened = platform::open_folder(popped.folder);
        if (!opened) return fail(opened.error().text());
        auto entries = platform::list_directory(*opened);
        if (!entries) return fail(entries.error().text());
        for (auto& entry : *entries) {
            // What killed writers left behind goes once it is old enough.
            remove_stale_temp(*opened, entry);
            std::string name = to_valid_utf8(entry.name);
            if (name.front() == '.') continue;
            // The popped folder is canonical and inside the library, so an
            // entry lies inside exactly when it is not a link itself.
            if (entry.kind == platform::EntryKind::Symlink) continue;
            std::string library_path = popped.library_path.empty() ? std::move(name) : popped.library_path + "/" + name;
            if (entry.kind == platform::EntryKind::Directory) {
                auto status = platform::entry_status(*opened, entry.name);
                if (!status || status->kind != platform::EntryKind::Directory) continue;  // gone or replaced meanwhile
                if (status->mount != popped.mount) continue;  // a mount point counts as a link
                folder(library_path);
                stack.push_back({join_path(popped.folder, entry.name), std::move(library_path), status->mount});
                continue;
            }
            if (!has_json_extension(entry.name)) continue;
            if (entry.kind != platform::EntryKind::Regular) {
                error(std::move(library_path));  // a pipe or device: never opened
                continue;
            }
            auto read = platform::read_regular_file_at(*opened, entry.name, text);
            if (read && is_utf8(text))
                file(std::move(library_path), text);
            else if (!read && read.error().symlink_loop())
                continue;  // became a link since the listing
            else if (read || !read.error().not_found())
                error(std::move(library_path));
        }
    }
    return done();
}

void append_text_list(std::string& out, const std::vector<std::string>& texts) {
    out += '[';
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ',';
        append_json_string(out, texts[i]);
    }
    out += ']';
}

// Room for `more` bytes at the end of `out`, doubling it so that many
// appends stay linear.
void make_room(std::string& out, size_t more) {
    if (out.capacity() - out.size() >= more) return;
    out.reserve(std::max(out.capacity() * 2 + more, kFirstReplySize));
    platform::advise_huge_pages(out.data(), out.capacity());
}

}  // namespace

Result<LibraryScan> scan_library(const std::string& root) {
    LibraryScan scan;
    auto walked = walk_library(
        root, [&](const std::string& path) { scan.folders.push_back(path); },
        [&](std::string path, const std::string& text) { scan.files.push_back({std::move(path), text}); },
        [&](std::string path) { scan.errors.push_back(std::move(path)); });
    if (!walked) return walked.failure();
    return scan;
}

Result<std::string> library_list_json(const std::string& root) {
    // Each file is written into the reply right after it is read, while its
    // text is still in the cache. The errors come first in the reply but are
    // known only at the end; usually there are none.
    constexpr std::string_view kHead = "{\"errors\":[],\"files\":[";
    std::string out(kHead);
    std::vector<std::string> folders, errors;
    bool first = true;
    auto walked = walk_library(
        root, [&](const std::string& path) { folders.push_back(path); },
        [&](std::string path, const std::string& text) {
            make_room(out, text.size() * 2 + path.size() * 2 + 32);
            out += first ? "{\"contents\":" : ",{\"contents\":";
            first = false;
            append_json_string(out, text);
            out += ",\"path\":";
            append_json_string(out, path);
            out += '}';
        },
        [&](std::string path) { errors.push_back(std::move(path)); });
    if (!walked) return walked.failure();

    out += "],\"folders\":";
    append_text_list(out, folders);
    out += '}';
    if (errors.empty()) return out;
    std::string with_errors = "{\"errors\":";
    append_text_list(with_errors, errors);
    with_errors += ",\"files\":[";
    with_errors.append(out, kHead.size());
    return with_errors;
}

}  // namespace vellicor
