#include "json_writer.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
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

// The set bits of a 16-bit mask, without the library call that
// __builtin_popcount becomes on processors of the baseline instruction set.
inline unsigned count_bits(unsigned mask) {
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return (mask + (mask >> 8)) & 0x1Fu;
}

size_t escaped_size(const unsigned char* data, size_t size) {
    size_t extra = 0;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const Block block = classify(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
        extra += count_bits(block.escape) + 4 * count_bits(block.long_form);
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

// The letter of a two-character escape, or the byte itself.
constexpr std::array<char, 256> kShortOrSelf = [] {
    std::array<char, 256> letter{};
    for (int c = 0; c < 256; ++c) letter[c] = kShortForm[c] ? kShortForm[c] : static_cast<char>(c);
    return letter;
}();

#if defined(__SSE2__)
// For each pattern of escapes in eight bytes: where each output byte comes
// from (0x80: none) and the backslashes to put in front of escaped bytes.
struct Expansion {
    std::array<std::array<unsigned char, 16>, 256> source{};
    std::array<std::array<unsigned char, 16>, 256> backslash{};
};

constexpr Expansion kExpansion = [] {
    Expansion table{};
    for (int mask = 0; mask < 256; ++mask) {
        int j = 0;
        for (int k = 0; k < 8; ++k) {
            if (mask >> k & 1) {
                table.source[mask][j] = 0x80;
                table.backslash[mask][j++] = '\\';
            }
            table.source[mask][j++] = static_cast<unsigned char>(k);
        }
        for (; j < 16; ++j) table.source[mask][j] = 0x80;
    }
    return table;
}();

// Writes eight bytes of which those in `mask` take a two-character escape;
// stores sixteen bytes at `out` and returns the end of what counts.
__attribute__((target("ssse3"))) char* expand_eight(char* out, __m128i bytes, unsigned mask) {
    // The letters of the control characters with a short form, by low nibble.
    const __m128i letters = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r', 0, 0);
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i lettered = _mm_shuffle_epi8(letters, _mm_and_si128(bytes, _mm_set1_epi8(0x0F)));
    const __m128i replaced = _mm_or_si128(_mm_and_si128(control, lettered), _mm_andnot_si128(control, bytes));
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kExpansion.source[mask].data()));
    const __m128i backslash = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kExpansion.backslash[mask].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(replaced, source), backslash));
    return out + 8 + count_bits(mask);
}

__attribute__((target("ssse3"))) char* expand_block(char* out, const unsigned char* in, unsigned mask) {
    out = expand_eight(out, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)), mask & 0xFF);
    return expand_eight(out, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 8)), mask >> 8);
}

const bool kHasSsse3 = __builtin_cpu_supports("ssse3");
#endif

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

// Copies fewer than 17 bytes with fixed-size moves (two overlapping ones).
inline void copy_short(char* out, const unsigned char* in, unsigned size) {
    if (size >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + size - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + size - 8, &tail, 8);
    } else if (size >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + size - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + size - 4, &tail, 4);
    } else if (size > 0) {
        out[0] = static_cast<char>(in[0]);
        out[size / 2] = static_cast<char>(in[size / 2]);
        out[size - 1] = static_cast<char>(in[size - 1]);
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    const size_t start = out.size();
    const size_t needed = escaped_size(data, size) + 2;
    // Sixteen bytes of slack: the block writers store whole vectors.
    constexpr size_t kSlack = 16;
    if (out.capacity() < start + needed + kSlack) {
        out.reserve(start + needed + kSlack);
        platform::advise_huge_pages(out.data() + start, needed);
    }
    out.resize(start + needed + kSlack);

    char* write = out.data() + start;
    *write++ = '"';
    size_t i = 0;
#if defined(__SSE2__)
    // The buffer has room for the rest of the text and its closing quote, so
    // each block can be stored whole before looking at its escapes.
    while (i + 16 <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(write), bytes);
        const Block block = classify(bytes);
        unsigned escape = block.escape;
        if (escape == 0) {
            write += 16;
            i += 16;
            continue;
        }
        if (block.long_form == 0 && kHasSsse3) {
            write = expand_block(write, data + i, escape);
            i += 16;
            continue;
        }
        if (block.long_form == 0) {
            // Only two-character escapes: a branchless pass over the block,
            // fast for texts with many of them (indented JSON: quotes and line
            // feeds). Each byte writes "\\" and then itself or its letter,
            // one place further on when escaped.
            for (size_t k = 0; k < 16; ++k) {
                const unsigned char c = data[i + k];
                const unsigned escaped = kExtra[c];
                write[0] = '\\';
                write[escaped] = kShortOrSelf[c];
                write += 1 + escaped;
            }
            i += 16;
            continue;
        }
        // Every escape of the block from the one mask.
        unsigned plain = static_cast<unsigned>(__builtin_ctz(escape));
        write = write_escape(write + plain, data[i + plain]);
        unsigned done = plain + 1;
        for (escape &= escape - 1; escape != 0; escape &= escape - 1) {
            plain = static_cast<unsigned>(__builtin_ctz(escape));
            copy_short(write, data + i + done, plain - done);
            write = write_escape(write + (plain - done), data[i + plain]);
            done = plain + 1;
        }
        copy_short(write, data + i + done, 16 - done);
        write += 16 - done;
        i += 16;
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
    out.resize(start + needed);
}

std::string json_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

}  // namespace vellicor
