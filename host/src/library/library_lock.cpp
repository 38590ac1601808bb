#include "library/library_lock.hpp"

#include "main/path_text.hpp"

namespace vellicor {

Result<LibraryLock> lock_library(const std::string& library) {
    const std::string path = join_path(library, kLibraryLockName);
    for (;;) {
        auto file = platform::open_or_create_file(path);
        if (!file) return fail(file.error().text());
        if (auto locked = platform::lock_exclusive(*file); !locked) return fail(locked.error().text());
        // Another editor locks whatever file has the name when it opens it:
        // a lock on a file that no longer has the name excludes nobody.
        auto current = platform::is_entry_at(*file, path);
        if (!current) return fail(current.error().text());
        if (*current) return LibraryLock(std::move(file).value());
    }
}

}  // namespace vellicor
