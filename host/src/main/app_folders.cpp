/*
 * Joins the application's identifier to the platform's local data folder; without that base the
 * result is nothing.
 */
#include "main/app_folders.hpp"

#include "main/app_config.hpp"
#include "main/path_text.hpp"
#include "platform/folders.hpp"

namespace vellicor {

std::optional<std::string> app_local_data_folder() {
    auto base = platform::local_data_folder();
    if (!base) return std::nullopt;
    return join_path(*base, kAppIdentifier);
}

}  // namespace vellicor
