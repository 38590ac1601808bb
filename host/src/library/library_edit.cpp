/*
 * Carries out one edit of the node library: making or removing a folder, or moving, writing,
 * replacing or removing a node file. library_edit refuses changes aimed at the system group, takes
 * the library lock and hands over to edit_locked, which picks the steps by action name. Text to be
 * written passes checked_node_text first, which validates it and compares its id and title with
 * the other node files. That comparison and the write after it rely on the lock being held across
 * both.
 */
#include "library/library_edit.hpp"

#include <algorithm>
#include <vector>

#include "library/library_home.hpp"
#include "library/library_lock.hpp"
#include "library/library_paths.hpp"
#include "library/library_scan.hpp"
#include "main/file_formats.hpp"
#include "main/json_text.hpp"
#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "platform/files.hpp"

namespace vellicor {

namespace {

bool is_known_file_action(const std::string& action) {
    return action == "move" || action == "write" || action == "remove" || action == "replace";
}

// The edit's target for the read-only check of the system group.
std::optional<std::string> protected_target(const LibraryEditRequest& request) {
    // Removing is exempt, so a node file inside the system group can still be deleted. For a move
    // or replace the destination counts, not the source.
    if (request.action == "remove") return std::nullopt;
    if (request.action == "move" || request.action == "replace") return request.destination.value_or("");
    return request.path;
}

Result<std::string> read_node_file(const std::string& path) {
    auto text = platform::read_regular_file(path);
    if (!text) return fail(text.error().is_not_regular_file() ? kUnreadableNodeFile : text.error().text());
    if (!is_utf8(*text)) return fail("stream did not contain valid UTF-8");
    return std::move(text).value();
}

// The writers' texts for a node file: the library could not be written, and
// which node file it was.
TempFileTexts node_file_texts(const std::string& file) { return {kLibraryWriteFailed, kLibraryWriteFailed, file}; }

// Flushes the folders of both names of a renamed file.
void sync_folders_of(const std::string& one, const std::string& other) {
    // For g/a.json and g/b.json both parents are g, which is flushed once. Failures are ignored
    // because the rename has already happened.
    const auto first = parent_folder(one), second = parent_folder(other);
    if (first) (void)platform::sync_directory(*first);
    if (second && second != first) (void)platform::sync_directory(*second);
}

// The document checks of a node text to be written; the text to write.
Result<std::string> checked_node_text(const std::string& library, const LibraryEditRequest& request) {
    if (!request.contents) return fail(kMissingDefinition);
    const std::string& contents = *request.contents;
    if (is_builtin_node_text(contents)) return fail(kSystemGroupReadOnly);
    auto document = parse_json_text(contents, BomPolicy::SkipAll);
    if (!document) return fail(kNodeFileNotJson);
    if (auto check = validate_node_document(*document, *document, nullptr))
        return fail(display_file_format_error(*check));
    // A write with skip_existing skips the uniqueness scan, so it can add a file whose id or title
    // is already in use.
    const bool unchecked_write = request.action == "write" && request.skip_existing;
    if (!unchecked_write) {
        std::optional<std::string> excluded;
        // The file being replaced normally has the same id as the new text, so it must not count
        // as a conflict with itself.
        if (request.action == "replace") excluded = request.path;
        if (auto unique = check_definition_unique(library, contents, excluded); !unique) return unique.failure();
    }
    // When stamping reports false, the caller's text is written byte for byte; otherwise the
    // document is laid out anew with an indent of two and a final newline.
    if (!stamp_node_document(*document)) return contents;
    try {
        return document->dump(2) + "\n";
    } catch (const json::exception& error) {
        return fail(error.what());
    }
}

Status replace_node_file(const std::string& library, const LibraryEditRequest& request, const std::string& file,
                         const std::string& text) {
    auto current_path = ensure_inside_library(file, library);
    if (!current_path) return current_path.failure();
    auto current = read_node_file(*current_path);
    if (!current) return current.failure();
    auto before = read_definition_identity(*current);
    auto after = read_definition_identity(text);
    // A replace may change a definition but not its identity: a file holding id "a" cannot be
    // overwritten with a text of id "b". A text without a readable identity on either side is
    // refused as well.
    if (!before || !after || before->id != after->id) return fail(kDefinitionChanged);
    if (!request.destination) return fail(kMissingDestination);
    // With the same path the text is swapped in place. A different one means a rename followed by
    // a write, which move_node_file can undo.
    if (*request.destination == request.path) return replace_file_atomic(file, text, node_file_texts(file));
    auto target = resolve_node_file(library, *request.destination);
    if (!target) return target.failure();
    return move_node_file(file, *target, text);
}

Status edit_locked(const std::string& library, const LibraryEditRequest& request) {
    // The two folder actions come first because their path names a folder and must not go through
    // resolve_node_file.
    if (request.action == "remove-folder") {
        auto parts = split_library_path(request.path);
        if (!parts) return parts.failure();
        auto folder = resolve_library_folder(library, *parts, false);
        if (!folder) return folder.failure();
        if (auto removed = platform::remove_directory(*folder); !removed) return fail(removed.error().text());
        return done();
    }
    if (request.action == "folder") {
        auto parts = split_library_path(request.path);
        if (!parts) return parts.failure();
        // Resolving with true is the whole action: it creates what is missing, whereas the removal
        // above passes false.
        auto folder = resolve_library_folder(library, *parts, true);
        if (!folder) return folder.failure();
        return done();
    }

    auto file = resolve_node_file(library, request.path);
    if (!file) return file.failure();
    // The last line of this function treats whatever is left as a replace, so unknown names have
    // to be stopped here. A bad path is reported before an unknown action.
    if (!is_known_file_action(request.action)) return fail(kUnknownLibraryAction);

    if (request.action == "remove") {
        auto existing = ensure_inside_library(*file, library);
        if (!existing) return existing.failure();
        if (auto removed = platform::remove_file(*existing); !removed) return fail(removed.error().text());
        return done();
    }
    if (request.action == "move") {
        auto existing = ensure_inside_library(*file, library);
        if (!existing) return existing.failure();
        if (!request.destination) return fail(kMissingDestination);
        auto target = resolve_node_file(library, *request.destination);
        if (!target) return target.failure();
        // Only a regular node file of UTF-8 text is moved.
        if (auto text = read_node_file(*existing); !text) return text.failure();
        return move_node_file(*existing, *target, std::nullopt);
    }
    // An existing file counts as success, and the contents of the request are then not even looked
    // at.
    if (request.action == "write" && request.skip_existing && platform::status_of(*file, false)) return done();

    auto text = checked_node_text(library, request);
    if (!text) return text.failure();
    if (request.action == "write") return create_file_atomic(*file, *text, node_file_texts(*file));
    return replace_node_file(library, request, *file, *text);
}

}  // namespace

Status library_edit(const LibraryEditRequest& request) {
    if (auto target = protected_target(request); target && is_system_group(*target)) return fail(kSystemGroupReadOnly);
    auto library = open_library_folder();
    if (!library) return library.failure();
    // The lock stays in scope until edit_locked returns, so another edit that takes it cannot slip
    // in between the uniqueness scan and the write.
    auto lock = lock_library(*library);
    if (!lock) return lock.failure();
    return edit_locked(*library, request);
}

Status check_definition_unique(const std::string& root, std::string_view contents,
                               const std::optional<std::string>& excluded) {
    auto identity = read_definition_identity(contents);
    if (!identity) return fail(kMissingDefinition);
    if (reserved_title_keys().count(identity->title_key)) return fail(kTitleTaken);
    auto scan = scan_library(root);
    if (!scan) return scan.failure();
    std::vector<std::optional<DefinitionIdentity>> others;
    others.reserve(scan->files.size());
    std::vector<std::string> same_id;
    for (const auto& file : scan->files) {
        // An entry is added even for a file without a readable identity, which keeps others[i]
        // matched to scan->files[i] in the loop below.
        others.push_back(read_definition_identity(file.contents));
        if (others.back() && others.back()->id == identity->id) same_id.push_back(file.path);
    }
    // Two files with one id (left by an editor killed while moving a node
    // file): no edit of that id can be right until the user removes one.
    if (same_id.size() >= 2) {
        // Sorting makes the message independent of the scan order: with c, a and b sharing an id,
        // it names a and b.
        std::sort(same_id.begin(), same_id.end());
        return fail(kDuplicateIdFiles + same_id[0] + ", " + same_id[1]);
    }
    for (size_t i = 0; i < scan->files.size(); ++i) {
        // The exclusion applies only from here on. Two files sharing the new id have already
        // failed above, even if one of them is the file being replaced.
        if (excluded && scan->files[i].path == *excluded) continue;
        const auto& other = others[i];
        if (!other) continue;
        if (other->id == identity->id) return fail(kIdTaken);
        if (other->title_key == identity->title_key) return fail(kTitleTaken);
    }
    return done();
}

Status move_node_file(const std::string& source, const std::string& destination,
                      std::optional<std::string_view> text) {
    // The rename refuses an existing destination, so no other node file is overwritten. It also
    // comes before the write, so a taken name fails with nothing changed.
    if (auto renamed = platform::rename_no_replace(source, destination); !renamed)
        return fail("无法另存为项目：" + renamed.error().text());
    // The folder that gained the name is flushed before the one that lost it, so a crash in
    // between is more likely to leave two names than none.
    sync_folders_of(destination, source);
    if (!text) return done();
    if (auto written = replace_file_atomic(destination, *text, node_file_texts(destination)); !written) {
        // The file still has its old text if the write failed, so renaming it back restores the
        // earlier state. Should that fail too, it stays at the destination; either way the caller
        // gets the write's failure.
        if (platform::rename_no_replace(destination, source)) sync_folders_of(source, destination);
        return written;
    }
    return done();
}

}  // namespace vellicor
