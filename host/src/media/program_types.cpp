#include "program_types.hpp"

#include <array>

namespace vellicor {

namespace {

constexpr std::array<std::string_view, 26> kProgramTypes{
    // Executables and shared libraries.
    "application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
    // Scripts (the type database files most of them under executables too).
    "application/x-shellscript", "application/x-perl", "text/x-python", "text/x-python3", "application/x-ruby",
    "application/javascript", "application/x-bat",
    // Desktop entries.
    "application/x-desktop",
    // DOS and Windows executables and installers, under the names the type
    // database has given them over time.
    "application/x-ms-dos-executable", "application/x-ms-ne-executable", "application/x-msdownload",
    "application/vnd.microsoft.portable-executable", "application/x-msi",
    // Java.
    "application/x-java-archive", "application/x-java-jnlp-file",
    // Packages.
    "application/vnd.debian.binary-package", "application/x-rpm", "application/vnd.appimage",
    "application/x-iso9660-appimage", "application/vnd.snap", "application/vnd.flatpak", "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
};

// Data that the type database files under a program type.
constexpr std::array<std::string_view, 1> kDataTypes{"application/json"};

}  // namespace

bool is_program_content_type(std::string_view type, const ContentTypeIsA& is_a) {
    for (auto data : kDataTypes)
        if (is_a(type, data)) return false;
    for (auto program : kProgramTypes)
        if (is_a(type, program)) return true;
    return false;
}

}  // namespace vellicor
