// open_comment_link's work: decide whether a comment's link may be opened,
// then hand it to the desktop's default program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/result.hpp"
#include "media/link_launcher.hpp"

namespace vellicor {

// Web and mail links open in their normalised form. Local links are
// resolved, canonicalised (links followed) and refused when they name a
// program, a script or a shortcut: by the canonical name's extension, for a
// regular file with an execute bit by an ELF or "#!" start, or by the
// content type the desktop finds for the file. Folders open whatever their
// name.
Status open_link_target(std::string_view target, const std::optional<std::string>& project_path,
                        LinkLauncher& launcher);

// True for the extensions that desktops run rather than show.
bool is_blocked_extension(std::string_view lower_extension);

}  // namespace vellicor
