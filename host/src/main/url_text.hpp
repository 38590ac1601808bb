// Percent-decoding of URL paths, the query of a command's size check, and
// the byte-level pieces of reading text that they share with the JSON writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// Decodes %XX escapes once; a "%" not followed by two hex digits stays as it
// is. The result is raw bytes, possibly not UTF-8.
std::string percent_decode_bytes(std::string_view text);

// The value of a hexadecimal digit of either case, or -1.
int hex_value(char c);

// The length of the well-formed UTF-8 sequence (RFC 3629) at the start of
// `s` (1 for ASCII), or 0 when it is not one or is cut short.
size_t utf8_sequence_length(std::string_view s);

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// The number written by 1 to 18 decimal digits and nothing else; nothing for
// any other text.
std::optional<std::uint64_t> decimal_number(std::string_view digits);

// The body length that a command's size check announces: the query
// "body-length=" followed by 1 to 18 decimal digits. Nothing for any other query.
std::optional<std::uint64_t> announced_body_length(std::string_view query);

}  // namespace vellicor
