// Re-serialising a JSON text without building a value: the text is read once,
// event by event, and written compactly with the keys of every object in
// ascending byte order, exactly as parse_json_text(...)->dump() would write
// it. A request or a reply of tens of megabytes then costs about its own size
// in memory instead of a tree of many small allocations.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_text.hpp"

namespace vellicor {

// One member of the outermost object in the canonical text.
struct CanonicalMember {
    std::string key;
    size_t begin = 0;  // where its value starts in the text
    size_t end = 0;    // where its value ends
};

struct CanonicalJson {
    std::string text;
    // The members of the outermost value when it is an object, in key order.
    std::vector<CanonicalMember> members;
    bool object = false;

    const CanonicalMember* member(std::string_view key) const;
};

// Reads `text` by the rules of parse_json_text and answers its canonical
// text, or nothing when it is not exactly one JSON value. The canonical text
// is written after `lead`, which the answer's text begins with.
std::optional<CanonicalJson> canonical_json(std::string_view text, BomPolicy bom = BomPolicy::Reject,
                                            std::string lead = {});

// The same for a text that arrives in pieces: `read` fills the buffer it is
// given and answers how many bytes it put there, 0 at the end. `expected` is
// the text's size as far as it is known (room is made for it at once).
// Reading stops at the first answer of 0.
using ReadPiece = std::function<size_t(char* buffer, size_t size)>;
std::optional<CanonicalJson> canonical_json(const ReadPiece& read, size_t expected, BomPolicy bom = BomPolicy::Reject,
                                            std::string lead = {});

}  // namespace vellicor
