// The strict JSON reader behind every host parse. It reads with simdjson's
// document parser (fast enough for whole project files); only a text whose
// numbers simdjson cannot hold (integers beyond 64 bits) is read a second time
// into a json value, by the same rules.
#pragma once

#include <memory>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "json_text.hpp"

namespace vellicor {

// One read of one text. The value stays valid while this object lives; it
// holds a parser of its own, so reads may nest and run on any thread.
class JsonDocument {
public:
    // Reads `text` by the rules of parse_json_text. `padded` says that at
    // least simdjson::SIMDJSON_PADDING readable bytes follow the text, which
    // saves copying it.
    static JsonDocument read(std::string_view text, BomPolicy bom, bool padded = false);

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    bool ok() const { return !std::holds_alternative<std::monostate>(value_); }
    explicit operator bool() const { return ok(); }

    // Exactly one of these is set when ok().
    const simdjson::dom::element* element() const { return std::get_if<simdjson::dom::element>(&value_); }
    const json* value() const { return std::get_if<json>(&value_); }

    // The value as json, whichever way it was read.
    json to_json() const;

private:
    struct ParserLease;
    JsonDocument();
    std::unique_ptr<ParserLease> lease_;
    std::variant<std::monostate, simdjson::dom::element, json> value_;
};

// A json value with the same content as a simdjson element; for objects with
// repeated keys the last one wins.
json to_json(simdjson::dom::element element);

// The reading of number-holding texts that simdjson refuses: nlohmann's parser
// with the same limits (no NUL byte, depth 127, duplicate keys last-wins).
// Exposed for tests that compare the two readers.
std::optional<json> parse_with_nlohmann(std::string_view text);

}  // namespace vellicor
