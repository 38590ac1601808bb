// Percent-decoding of URL paths, and the query of a command's size check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// Decodes %XX escapes once; a "%" not followed by two hex digits stays as it
// is. The result is raw bytes, possibly not UTF-8.
std::string percent_decode_bytes(std::string_view text);

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// The body length that a command's size check announces: the query
// "body-length=" followed by 1 to 18 decimal digits. Nothing for any other query.
std::optional<std::uint64_t> announced_body_length(std::string_view query);

}  // namespace vellicor
