/*
 * Stores the text of a cloud library under its account key, creating the library home and the
 * cache folder on the way if they are missing.
 */
#include "library/library_cache.hpp"

#include <algorithm>

#include "library/library_home.hpp"
#include "library/library_paths.hpp"
#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "platform/files.hpp"

namespace vellicor {

namespace {

bool is_cache_key(const std::string& key) {
    return key.size() == 64 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

}  // namespace

Status library_cache_account(const std::string& key, const std::string& contents) {
    // The key becomes part of a file name. Limiting it to hexadecimal digits keeps separators and
    // dots out, so it cannot lead outside the cache folder.
    if (!is_cache_key(key)) return fail(kInvalidCacheKey);
    auto home = library_home();
    if (!home) return home.failure();
    if (auto made = platform::create_directories(*home); !made) return fail(made.error().text());
    auto canonical = platform::canonical_path(*home);
    if (!canonical) return fail(canonical.error().text());
    auto folder = resolve_library_folder(*canonical, {"cloud-libraries"}, true);
    if (!folder) return folder.failure();
    return replace_file_atomic(join_path(*folder, key + ".json"), contents);
}

}  // namespace vellicor
