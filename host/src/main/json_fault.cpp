/*
 * Parses a refused text again with nlohmann's event parser, whose handler keeps just the nesting
 * depth and the reason for stopping. A callback that answers false ends the parse, so the fault it
 * noted is the first one met.
 */
#include "json_fault.hpp"

#include <cstring>
#include <string>

#include "json_text.hpp"

namespace vellicor {

namespace {

// Builds nothing; counts the nesting and notes why the parse stopped.
class FaultFinder : public nlohmann::json_sax<json> {
public:
    JsonFault fault = JsonFault::None;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }

    // Syntax errors and unpaired surrogates can share an exception id, so the message text tells
    // them apart.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        const std::string what = error.what();
        if (error.id == 406)
            fault = JsonFault::NumberOutOfRange;  // "number overflow"
        else if (what.find("surrogate") != std::string::npos)
            fault = JsonFault::UnpairedSurrogate;
        else
            fault = JsonFault::Syntax;
        return false;
    }

private:
    int depth_ = 0;

    // The parser reports no error when a callback stops it, so the fault is noted here. With a
    // limit of 3, "[[[[" stops at the fourth bracket.
    bool enter() {
        if (++depth_ <= kMaxJsonDepth) return true;
        fault = JsonFault::TooDeep;
        return false;
    }
    // Siblings do not add up: "[[],[]]" reaches depth 2, not 3.
    bool leave() {
        --depth_;
        return true;
    }
};

}  // namespace

JsonFault json_fault(std::string_view text) {
    if (is_json_text(text)) return JsonFault::None;
    if (std::memchr(text.data(), '\0', text.size())) return JsonFault::Syntax;
    // nlohmann would skip a byte-order mark by itself; the caller has applied its policy.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return JsonFault::Syntax;
    FaultFinder finder;
    const bool read = json::sax_parse(text.begin(), text.end(), &finder);
    // The strict reader has already refused the text, so None must not be answered even if
    // nlohmann accepts it.
    if (read || finder.fault == JsonFault::None) return JsonFault::Syntax;
    return finder.fault;
}

}  // namespace vellicor
