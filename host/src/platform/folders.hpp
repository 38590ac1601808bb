// The user's own folders as the system names them.
#pragma once

#include <optional>
#include <string>

namespace vellicor::platform {

// The value of an environment variable; nothing when it is not set.
std::optional<std::string> environment_variable(const char* name);

// The user's profile (home) folder: $HOME when set and not empty, else the
// account database's entry; nothing when neither names one.
std::optional<std::string> profile_folder();

// The folder for the user's local application data: $XDG_DATA_HOME when it is
// an absolute path, else ".local/share" in the profile folder.
std::optional<std::string> local_data_folder();

}  // namespace vellicor::platform
