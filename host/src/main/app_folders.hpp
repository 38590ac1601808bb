// The application's own folders, shared by every area that keeps data there.
#pragma once

#include <optional>
#include <string>

namespace vellicor {

// The application's local data folder: the identifier "com.vellicor.editor"
// in the user's local data folder ($XDG_DATA_HOME, else ~/.local/share);
// nothing when there is no such folder.
std::optional<std::string> app_local_data_folder();

}  // namespace vellicor
