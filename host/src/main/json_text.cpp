/*
 * Both functions run the same read, so is_json_text accepts exactly the texts for which
 * parse_json_text gives a value; only the parse goes on to build the json.
 */
#include "json_text.hpp"

#include "json_reader.hpp"

namespace vellicor {

std::optional<json> parse_json_text(std::string_view text, BomPolicy bom) {
    auto document = JsonDocument::read(text, bom);
    if (!document) return std::nullopt;
    return document.to_json();
}

bool is_json_text(std::string_view text, BomPolicy bom) { return JsonDocument::read(text, bom).ok(); }

std::string_view skip_byte_order_marks(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    while (text.substr(0, mark.size()) == mark) text.remove_prefix(mark.size());
    return text;
}

}  // namespace vellicor
