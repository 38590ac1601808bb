// Why the strict reader refused a text: worked out again, slowly, only after a
// refusal, so that a message can name the real problem.
#pragma once

#include <string_view>

namespace vellicor {

enum class JsonFault {
    None,               // the text reads
    Syntax,             // anything else wrong: syntax, trailing text, bad UTF-8, NUL
    TooDeep,            // arrays and objects nested past kMaxJsonDepth
    UnpairedSurrogate,  // a \u escape of a surrogate without its partner
    NumberOutOfRange,   // a number beyond the range of a double
};

// The first fault of `text` in reading order, by the rules of parse_json_text
// (the caller has removed any byte-order marks it allows). Uses no recursion.
JsonFault json_fault(std::string_view text);

}  // namespace vellicor
