#include "json_writer.hpp"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/memory.hpp"

namespace vellicor {

namespace {

// Extra output bytes per input byte: 0 as is, 1 for a two-character escape,
// 5 for \u00XX.
constexpr std::array<unsigned char, 256> kExtra = [] {
    std::array<unsigned char, 256> extra{};
    for (int c = 0; c < 0x20; ++c) extra[c] = 5;
    for (unsigned char c : {'\b', '\f', '\n', '\r', '\t', '"', '\\'}) extra[c] = 1;
    return extra;
}();

#if defined(__SSE2__)
// Sixteen bytes at a time: which need escaping, and which of those are
// control characters without a two-character form.
struct Block {
    unsigned escape;
    unsigned long_form;
};

Block classify(__m128i bytes) {
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
    __m128i short_control = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
    for (char c : {'\b', '\f', '\r', '\t'})
        short_control = _mm_or_si128(short_control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
    const unsigned control_mask = static_cast<unsigned>(_mm_movemask_epi8(control));
    const unsigned escape = control_mask | static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(quote, backslash)));
    return {escape, control_mask & ~static_cast<unsigned>(_mm_movemask_epi8(short_control))};
}
#endif

size_t escaped_size(const unsigned char* data, size_t size) {
    size_t extra = 0;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const Block block = classify(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
        extra += static_cast<size_t>(__builtin_popcount(block.escape)) + 4 * __builtin_popcount(block.long_form);
    }
#endif
    for (; i < size; ++i) extra += kExtra[data[i]];
    return size + extra;
}

// The letter of a two-character escape ("\\n" for a line feed), or 0.
constexpr std::array<char, 256> kShortForm = [] {
    std::array<char, 256> letter{};
    letter['"'] = '"';
    letter['\\'] = '\\';
    letter['\b'] = 'b';
    letter['\f'] = 'f';
    letter['\n'] = 'n';
    letter['\r'] = 'r';
    letter['\t'] = 't';
    return letter;
}();

char* write_escape(char* out, unsigned char c) {
    out[0] = '\\';
    if (const char letter = kShortForm[c]) {
        out[1] = letter;
        return out + 2;
    }
    static constexpr char hex[] = "0123456789abcdef";
    const char code[] = {'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
    std::memcpy(out + 1, code, sizeof code);
    return out + 1 + sizeof code;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    const size_t start = out.size();
    const size_t needed = escaped_size(data, size) + 2;
    if (out.capacity() < start + needed) {
        out.reserve(start + needed);
        platform::advise_huge_pages(out.data() + start, needed);
    }
    out.resize(start + needed);

    char* write = out.data() + start;
    *write++ = '"';
    size_t i = 0;
#if defined(__SSE2__)
    // The buffer has room for the rest of the text and its closing quote, so
    // each block can be stored whole before looking at its escapes.
    while (i + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(write), bytes);
        const unsigned escape = classify(bytes).escape;
        if (escape == 0) {
            write += 16;
            i += 16;
            continue;
        }
        const unsigned plain = static_cast<unsigned>(__builtin_ctz(escape));
        write = write_escape(write + plain, data[i + plain]);
        i += plain + 1;
    }
#endif
    for (; i < size; ++i) {
        const unsigned char c = data[i];
        if (kExtra[c] == 0) {
            *write++ = static_cast<char>(c);
        } else {
            write = write_escape(write, c);
        }
    }
    *write = '"';
}

std::string json_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

}  // namespace vellicor
