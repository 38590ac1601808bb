// Reading a whole library folder: every folder and node file below it, with
// each file's text, in the order the system lists them.
#pragma once

#include <string>
#include <vector>

#include "main/result.hpp"

namespace vellicor {

struct LibraryFile {
    std::string path;      // library path
    std::string contents;  // the whole file, byte-order marks included
};

struct LibraryScan {
    std::vector<std::string> folders;
    std::vector<LibraryFile> files;
    std::vector<std::string> errors;  // node files that could not be read as UTF-8 text
};

// Scans the canonical library folder `root`. Names beginning with "." (the
// lock file, temporary files), links, mount points and anything outside the
// folder are skipped; a node file that is not a regular file is never opened
// and counts as an error. Temporary files of the atomic writers that a killed
// process left behind are removed on the way (remove_stale_temp). Fails with
// the system's error text when a folder cannot be listed.
Result<LibraryScan> scan_library(const std::string& root);

// The scan of `root` as compact JSON, in the same order:
// {"errors":[…],"files":[{"contents":…,"path":…}],"folders":[…]}.
Result<std::string> library_list_json(const std::string& root);

}  // namespace vellicor
