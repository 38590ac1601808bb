// Percent-decoding of URL paths.
#pragma once

#include <string>
#include <string_view>

namespace vellicor {

// Decodes %XX escapes once; a "%" not followed by two hex digits stays as it
// is. The result is raw bytes, possibly not UTF-8.
std::string percent_decode_bytes(std::string_view text);

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace vellicor
