#include "json_writer.hpp"

#include <cstdint>
#include <cstring>

namespace vellicor {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// True when one of the eight bytes needs escaping: below 0x20, '"' or '\\'.
bool needs_escape(std::uint64_t word) {
    const std::uint64_t below_space = (word - kOnes * 0x20) & ~word;
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    const std::uint64_t quote_zero = (quote - kOnes) & ~quote;
    const std::uint64_t backslash_zero = (backslash - kOnes) & ~backslash;
    return ((below_space | quote_zero | backslash_zero) & kHighs) != 0;
}

bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
        static constexpr char hex[] = "0123456789abcdef";
        const char code[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(code, sizeof code);
    }
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    const char* data = text.data();
    const size_t size = text.size();
    size_t run_start = 0;
    size_t at = 0;
    while (at < size) {
        // Skip eight plain bytes at a time.
        while (at + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + at, 8);
            if (needs_escape(word)) break;
            at += 8;
        }
        while (at < size && !needs_escape(static_cast<unsigned char>(data[at]))) {
            ++at;
            if ((at & 7) == 0 && at + 8 <= size) break;
        }
        if (at < size && needs_escape(static_cast<unsigned char>(data[at]))) {
            out.append(data + run_start, at - run_start);
            append_escape(out, static_cast<unsigned char>(data[at]));
            ++at;
            run_start = at;
        }
    }
    out.append(data + run_start, size - run_start);
    out += '"';
}

std::string json_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

}  // namespace vellicor
