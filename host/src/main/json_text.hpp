// The one strict JSON reader that every host parse goes through.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vellicor {

using json = nlohmann::json;

// What to do with byte-order marks in front of the value.
enum class BomPolicy {
    Reject,     // a leading U+FEFF makes the text invalid
    SkipAll,    // any number of leading U+FEFF characters are skipped
};

// Deepest nesting of arrays and objects that is read; one level more fails.
inline constexpr int kMaxJsonDepth = 127;

// Reads exactly one JSON value with JSON white space (tab, LF, CR, blank)
// around it. Fails (nullopt) on a syntax error, trailing text, an empty text,
// invalid UTF-8 or nesting deeper than kMaxJsonDepth. Duplicate keys: the last
// one wins.
std::optional<json> parse_json_text(std::string_view text, BomPolicy bom = BomPolicy::Reject);

// True when the text is exactly one JSON value by the same rules, without
// building a value (fast path for large documents).
bool is_json_text(std::string_view text, BomPolicy bom = BomPolicy::Reject);

// Drops every leading U+FEFF (EF BB BF) from the text.
std::string_view skip_byte_order_marks(std::string_view text);

}  // namespace vellicor
