// Which content types name a program rather than something to show: the
// desktop hands a file of such a type to a program that runs it (or
// installs it) instead of a viewer.
#pragma once

#include <functional>
#include <string_view>

namespace vellicor {

// True when `type` is `supertype` or one of its subtypes (aliases resolved),
// as the desktop's type database says.
using ContentTypeIsA = std::function<bool(std::string_view type, std::string_view supertype)>;

// Executables, shared libraries, scripts, desktop entries, DOS and Windows
// executables and installers, Java archives and JNLP files, and packages
// (deb, rpm, AppImage, snap, Flatpak), with every subtype of each. JSON,
// which the type database files under JavaScript, is data and stays
// allowed.
bool is_program_content_type(std::string_view type, const ContentTypeIsA& is_a);

}  // namespace vellicor
