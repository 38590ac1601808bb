// Unicode case mapping and white space of UTF-8 texts, by the Unicode
// character database (ICU), independent of the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace vellicor {

// The text lower-cased with full case mapping (one character may become
// several). Invalid UTF-8 sequences become U+FFFD.
std::string lower_case_full(std::string_view text);

// The text without leading and trailing White_Space characters and U+FEFF.
std::string_view trim_white_space(std::string_view text);

}  // namespace vellicor
