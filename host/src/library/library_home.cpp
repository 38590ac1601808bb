/*
 * Finds the folder that holds the node library and, when it is missing, makes it, filling it from
 * an older library if one is found. open_library_folder leads: it settles the home, then either
 * creates an empty folder or hands over to migrate. migrate has copy_older_library fill a
 * temporary folder beside the final one and then renames it into place, so a half-filled library
 * does not appear under the final name. The presence of the library folder is what stops a second
 * migration.
 */
#include "library/library_home.hpp"

#include <utility>
#include <vector>

#include "library/library_paths.hpp"
#include "main/app_config.hpp"
#include "main/json_text.hpp"
#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "main/url_text.hpp"
#include "platform/folders.hpp"

namespace vellicor {

namespace {

constexpr const char* kLibraryFolderName = "node-library";
constexpr const char* kPointerFileName = "node-library-path.json";
constexpr const char* kMigrationFailed = "无法迁移本机节点库：";

bool is_absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

bool is_folder(const std::string& path) {
    auto status = platform::status_of(path, true);
    return status && status->kind == platform::EntryKind::Directory;
}

// An entry whose status cannot be read, for whatever reason, counts as missing here.
bool exists(const std::string& path) { return platform::status_of(path, false).ok(); }

// Each failed check, from an unreadable file to a relative path or a missing folder, gives the
// same empty result, so find_older_library falls back to its second place instead of reporting an
// error.
std::optional<std::string> folder_named_by_pointer(const std::string& pointer_file) {
    auto text = platform::read_regular_file(pointer_file);
    if (!text || !is_utf8(*text)) return std::nullopt;
    // Exactly one JSON string; no byte-order mark.
    auto value = parse_json_text(*text, BomPolicy::Reject);
    if (!value || !value->is_string()) return std::nullopt;
    std::string folder = value->get<std::string>();
    if (!is_absolute(folder) || !is_folder(folder)) return std::nullopt;
    return folder;
}

// The name of a copy in `folder`: the file's own name, else its stem with
// "-2", "-3", … and ".json".
std::string free_copy_path(const std::string& folder, const std::string& name) {
    std::string path = join_path(folder, name);
    if (!exists(path)) return path;
    // The names passed in have already met has_json_extension, so there is a dot to cut at: with
    // "sum.JSON" taken, the stem "sum" gives "sum-2.json", then "sum-3.json".
    const std::string stem = name.substr(0, name.rfind('.'));
    for (unsigned counter = 2;; ++counter) {
        path = join_path(folder, stem + "-" + std::to_string(counter) + ".json");
        if (!exists(path)) return path;
    }
}

platform::OsStatus copy_bytes(const std::string& bytes, const std::string& target) {
    auto file = platform::create_new_file(target);
    if (!file) return file.error();
    if (auto written = platform::write_all(*file, bytes); !written) return written;
    return platform::sync(*file);
}

// Fills the migration folder from the older library.
platform::OsStatus copy_older_library(const std::string& source, const std::string& migration) {
    // ensure_inside_library accepts a path only when it equals its canonical form, so the walk has
    // to start from a canonical root; from a root reached through a link, the entries would be
    // skipped.
    auto root = platform::canonical_path(source);
    if (!root) return root.error();
    auto root_status = platform::status_of(*root, true);
    if (!root_status) return root_status.error();

    struct Pending {
        std::string source;
        std::string destination;
        std::uint64_t mount;
    };
    // A folder's entries are finished before its subfolders are popped, so files at the top keep
    // their names and clashing files brought up from "basic" take the numbered ones.
    std::vector<Pending> stack{{*root, migration, root_status->mount}};
    while (!stack.empty()) {
        Pending folder = std::move(stack.back());
        stack.pop_back();
        auto entries = platform::list_directory(folder.source);
        if (!entries) return entries.error();
        for (const auto& entry : *entries) {
            const std::string name = to_valid_utf8(entry.name);
            if (name.front() == '.') continue;
            const std::string path = join_path(folder.source, entry.name);
            if (!ensure_inside_library(path, *root)) continue;
            if (entry.kind == platform::EntryKind::Symlink) continue;
            if (entry.kind == platform::EntryKind::Directory) {
                auto status = platform::status_of(path, false);
                if (!status) return status.error();
                if (status->mount != folder.mount) continue;  // a mount point: like a link
                // The system group is dissolved: "basic/sum.json" lands as "sum.json" at the top.
                // That folder's destination is then the migration folder itself, so "basic/basic"
                // dissolves too, while "tools/basic" is kept.
                std::string destination = is_system_group(name) && folder.destination == migration
                                              ? migration
                                              : join_path(folder.destination, entry.name);
                if (auto made = platform::create_directories(destination); !made) return made;
                stack.push_back({path, std::move(destination), status->mount});
                continue;
            }
            // Pipes, sockets and devices are never opened.
            if (entry.kind != platform::EntryKind::Regular || !has_json_extension(name)) continue;
            auto bytes = platform::read_regular_file(path);
            if (!bytes) return bytes.error();
            // Files carrying a built-in id are left behind; text that is not UTF-8 or not JSON is
            // copied byte for byte.
            if (is_utf8(*bytes) && is_builtin_node_text(*bytes)) continue;
            if (auto copied = copy_bytes(*bytes, free_copy_path(folder.destination, entry.name)); !copied)
                return copied;
        }
    }
    return platform::os_ok();
}

Status migrate(const std::string& home, const std::string& source, const std::string& library) {
    auto migration = create_migration_folder(home);
    if (!migration) return fail(migration.error().text());
    platform::OsStatus outcome = copy_older_library(source, *migration);
    if (outcome) {
        outcome = platform::rename_no_replace(*migration, library);
        if (!outcome && exists(library)) outcome = platform::os_ok();  // another process was first
    }
    // After a successful rename nothing is left under this name; otherwise this clears the partial
    // or surplus copy. Its own result is not looked at, so it cannot change the outcome.
    platform::remove_tree(*migration);
    if (!outcome) return fail(kMigrationFailed + outcome.error().text());
    return done();
}

}  // namespace

Result<std::string> library_home() {
    if (auto home = platform::environment_variable(kLibraryHomeVariable); home && is_absolute(*home)) return *home;
    auto profile = platform::profile_folder();
    if (!profile) return fail("unknown path");
    return join_path(*profile, ".vellicor");
}

std::optional<std::string> find_older_library(const std::string& local_data) {
    if (auto pointed = folder_named_by_pointer(join_path(local_data, kPointerFileName))) return pointed;
    std::string folder = join_path(local_data, kLibraryFolderName);
    if (is_folder(folder)) return folder;
    return std::nullopt;
}

platform::OsResult<std::string> create_migration_folder(const std::string& home) {
    for (int attempt = 1;; ++attempt) {
        std::string folder = join_path(home, random_temp_name(attempt));
        auto made = platform::create_directory(folder);
        if (made) return folder;
        // A name clash is worth another random name; other errors, and a clash on the last allowed
        // attempt, go back to the caller.
        if (!made.error().already_exists() || attempt >= detail::kTempNameAttempts) return made.error();
    }
}

Result<std::string> open_library_folder() {
    auto home = library_home();
    if (!home) return home.failure();
    const std::string library = join_path(*home, kLibraryFolderName);

    if (!exists(library)) {
        // The home must exist first, as migrate creates its temporary folder inside it.
        if (auto made = platform::create_directories(*home); !made) return fail(made.error().text());
        auto variable = platform::environment_variable(kLibraryHomeVariable);
        // With a home chosen through the variable, no older library is looked for. A relative
        // value does not count as chosen, matching library_home.
        const bool chosen_home = variable && is_absolute(*variable);
        std::optional<std::string> older;
        if (!chosen_home) {
            if (auto local_data = app_local_data_folder()) older = find_older_library(*local_data);
        }
        if (older) {
            if (auto migrated = migrate(*home, *older, library); !migrated) return migrated.failure();
        } else if (auto made = platform::create_directories(library); !made) {
            return fail(made.error().text());
        }
    }

    // ensure_inside_library compares paths as text, so the folder is handed out in canonical form,
    // whether it was found or just made.
    auto canonical = platform::canonical_path(library);
    if (!canonical) return fail("无法打开节点库目录：" + canonical.error().text());
    return std::move(canonical).value();
}

}  // namespace vellicor
