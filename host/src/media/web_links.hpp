// Deciding what a link's text is before anything opens it: a web address in
// its normalised form, a local path, or a link that may not be opened.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "main/result.hpp"

namespace vellicor {

struct WebLink {
    std::string uri;  // the normalised text to open
};
struct LocalLink {};  // a path or file URL: resolve it as a local path
struct RefusedLink {};

using LinkKind = std::variant<WebLink, LocalLink, RefusedLink>;

// Texts without a scheme, "file:" texts and one-letter schemes (drive
// paths) are local. http and https need a host and no user name or password;
// they are written back as browsers serialise them (lower-case scheme and
// host, default port dropped, "/" for an empty path, dot segments removed,
// unsafe characters percent-encoded). White space, control characters, "\"
// and non-ASCII or percent-encoded hosts refuse a web link instead of being
// cleaned up. mailto passes unless, percent-decoded, any piece of it names
// a local file for the mail program ("attach", "attachment" or "insert"
// keys). Every other scheme is refused.
LinkKind classify_link(std::string_view target);

}  // namespace vellicor
