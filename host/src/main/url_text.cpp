/*
 * Works on raw bytes, so text from outside can be decoded, checked and repaired without assuming
 * that it is UTF-8. One sequence checker decides what is well formed, and the repair walks the
 * text with it. Numbers are read strictly: the whole text must fit, or there is no result.
 */
#include "url_text.hpp"

namespace vellicor {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `s` must not be empty, as its first byte is read at once; to_valid_utf8 tests for that before
// each call.
size_t utf8_sequence_length(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    size_t length;
    // The second byte's range narrows after four lead bytes: E0 and F0 would otherwise admit
    // overlong forms, ED surrogates, and F4 values above U+10FFFF. So ED A0 80 gives 0, while ED
    // 9F BF gives 3.
    unsigned char low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    const auto b1 = static_cast<unsigned char>(s[1]);
    if (b1 < low || b1 > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return length;
}

std::string percent_decode_bytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "100%" and "%4" stay as they are. Output is not
        // decoded again: "%2541" becomes "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const size_t length = utf8_sequence_length(bytes);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is dropped, so the bytes after it are judged afresh: E2 82 followed by
            // "A" gives two replacement characters and then "A".
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return out;
}

std::optional<std::uint64_t> decimal_number(std::string_view digits) {
    // Eighteen digits stay below 10^18, which fits in 64 bits, so the sum below cannot overflow.
    // Leading zeros count towards the limit.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::optional<std::uint64_t> announced_body_length(std::string_view query) {
    constexpr std::string_view kKey = "body-length=";
    if (query.substr(0, kKey.size()) != kKey) return std::nullopt;
    // The rest must be digits to its end, so "body-length=12&x=1" gives nothing.
    return decimal_number(query.substr(kKey.size()));
}

}  // namespace vellicor
