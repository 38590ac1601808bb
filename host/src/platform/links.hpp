// Links as the desktop sees them: splitting a URL into its parts, a local
// path as a file URL, a file's content type, and handing a URL to the
// desktop's default program.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "main/result.hpp"
#include "media/link_launcher.hpp"

namespace vellicor::platform {

// The parts of an absolute URL (RFC 3986), still percent-encoded; the scheme
// comes back lower-cased. Absent parts are nullopt; port is -1 when none.
struct UriParts {
    std::string scheme;
    std::optional<std::string> userinfo;
    std::optional<std::string> host;
    int port = -1;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// Nothing when the text is not an absolute URL.
std::optional<UriParts> split_uri(const std::string& text);

// "file://" + the path, percent-encoded. Fails for a relative path.
Result<std::string> file_uri_of(const std::string& absolute_path);

// The content type by which the desktop picks the program for a local file:
// from its name and, where the name leaves it open, its first bytes, as the
// default-program launcher finds it. Fails with the system's description.
Result<std::string> content_type_of_file(const std::string& path);

// True when `type` is `supertype` or one of its subtypes in the desktop's
// type database, aliases resolved.
bool content_type_is_a(std::string_view type, std::string_view supertype);

// Opens URLs with the desktop's default program for their scheme or content
// type. Never runs a shell and never waits for the program.
std::unique_ptr<LinkLauncher> make_default_link_launcher();

}  // namespace vellicor::platform
