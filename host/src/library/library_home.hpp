// Where the node library lives: the library home, the "node-library" folder
// inside it (created on first use), and the one-time copy of an older library
// from the application's local data folder. Nothing is cached: every call
// reads the environment and the disk again.
#pragma once

#include <optional>
#include <string>

#include "main/app_folders.hpp"
#include "main/result.hpp"
#include "platform/files.hpp"

namespace vellicor {

inline constexpr const char* kLibraryHomeVariable = "VELLICOR_LIBRARY_HOME";

// $VELLICOR_LIBRARY_HOME when it is an absolute path, else ".vellicor" in the
// user's profile folder; "unknown path" when there is no profile folder.
Result<std::string> library_home();

// The older library to copy from: the folder named by the pointer file
// "node-library-path.json", else "node-library" in `local_data`.
std::optional<std::string> find_older_library(const std::string& local_data);

// The canonical library folder, created (and filled from an older library)
// when missing.
Result<std::string> open_library_folder();

// A new, exclusively created folder ".tmp" + 6 random characters in `home`.
platform::OsResult<std::string> create_migration_folder(const std::string& home);

}  // namespace vellicor
