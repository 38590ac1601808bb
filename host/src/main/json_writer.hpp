// Writing JSON strings fast enough for whole project texts in a reply. The
// output is byte for byte what nlohmann::json::dump() writes for the string.
#pragma once

#include <string>
#include <string_view>

namespace vellicor {

// Appends the text (valid UTF-8) as a JSON string: quotes, with \" \\ \b \f
// \n \r \t and \u00XX for the other control characters; everything else as is.
void append_json_string(std::string& out, std::string_view text);

// The text as a JSON string.
std::string json_string(std::string_view text);

}  // namespace vellicor
