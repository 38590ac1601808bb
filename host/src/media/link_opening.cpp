#include "link_opening.hpp"

#include <array>

#include "main/path_text.hpp"
#include "media/local_paths.hpp"
#include "media/media_texts.hpp"
#include "media/program_types.hpp"
#include "media/web_links.hpp"
#include "platform/files.hpp"
#include "platform/links.hpp"

namespace vellicor {

namespace {

// Windows programs, scripts and shortcuts, then what Linux desktops run:
// AppImages, Java archives, interpreter scripts, packages and Flatpak refs.
constexpr std::array<std::string_view, 48> kBlockedExtensions{
    "js",      "sh",      "exe",   "com",     "bat",  "cmd",     "ps1",        "vbs",         "vbe",  "jse",
    "wsf",     "wsh",     "msc",   "msi",     "msp",  "hta",     "lnk",        "url",         "scr",  "cpl",
    "reg",     "scf",     "pif",   "app",     "psm1", "msix",    "appx",       "website",     "desktop",
    "appimage", "run",    "bin",   "jar",     "py",   "pyw",     "pl",         "rb",          "bash", "zsh",
    "csh",     "ksh",     "fish",  "command", "deb",  "rpm",     "snap",       "flatpakref",  "flatpakrepo",
};

constexpr unsigned kAnyExecuteBit = 0111;

// A regular file that the system would run: an execute bit and an ELF or
// "#!" start. A file that cannot be read counts as one when it is executable.
bool is_runnable_file(const std::string& path, const platform::FileStatus& status) {
    if (status.kind != platform::EntryKind::Regular || (status.permissions & kAnyExecuteBit) == 0) return false;
    auto start = platform::read_file_part(path, 0, 4);
    if (!start) return true;
    return start->starts_with("\x7f" "ELF") || start->starts_with("#!");
}

}  // namespace

bool is_blocked_extension(std::string_view lower_extension) {
    for (auto blocked : kBlockedExtensions)
        if (blocked == lower_extension) return true;
    return false;
}

Status open_link_target(std::string_view target, const std::optional<std::string>& project_path,
                        LinkLauncher& launcher) {
    const LinkKind kind = classify_link(target);
    if (std::holds_alternative<RefusedLink>(kind)) return fail(media_text::kLinkTypeRefused);
    if (auto* web = std::get_if<WebLink>(&kind)) {
        if (!launcher.open(web->uri)) return fail(media_text::kSystemCannotOpen);
        return done();
    }

    auto path = resolve_local_path(target, project_path);
    if (!path) return path.failure();
    auto canonical = platform::canonical_path(*path);
    if (!canonical) return fail(media_text::kLocateLinkedFile + canonical.error().text());

    auto status = platform::status_of(*canonical, true);
    const bool folder = status && status->kind == platform::EntryKind::Directory;
    if (!folder) {
        if (auto extension = lower_extension(*canonical); extension && is_blocked_extension(*extension))
            return fail(media_text::kRunsProgram);
        if (status && is_runnable_file(*canonical, *status)) return fail(media_text::kRunsProgram);
        // The desktop picks the program by content type: judge the one it
        // will find, by name and content.
        auto type = platform::content_type_of_file(*canonical);
        if (!type) return fail(media_text::kSystemCannotOpen);
        if (is_program_content_type(*type, platform::content_type_is_a)) return fail(media_text::kRunsProgram);
    }

    auto uri = platform::file_uri_of(*canonical);
    if (!uri) return fail(media_text::kSystemCannotOpen);
    if (!launcher.open(*uri)) return fail(media_text::kSystemCannotOpen);
    return done();
}

}  // namespace vellicor
