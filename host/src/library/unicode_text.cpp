/*
 * Trims and lower-cases UTF-8 text with ICU so that titles and group names can be compared.
 * Lower-casing works on a copy made valid first, while trimming returns a view into the caller's
 * text, which must outlive it.
 */
#include "library/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>

#include "main/url_text.hpp"

namespace vellicor {

namespace {

struct CloseCaseMap {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// U+FEFF lacks the Unicode White_Space property, so it is named separately.
bool is_trimmed_character(UChar32 c) { return c == 0xFEFF || u_isUWhiteSpace(c); }

}  // namespace

std::string lower_case_full(std::string_view input) {
    const std::string text = to_valid_utf8(input);
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: no Turkish or Lithuanian special cases.
    thread_local std::unique_ptr<UCaseMap, CloseCaseMap> map(ucasemap_open("", 0, &status));
    if (!map) return text;
    std::string out(text.size() + 16, '\0');
    // The second round is for text that outgrows the buffer: twenty "İ" take 40 bytes, the buffer
    // has 56, and the result needs 60, the length ICU reports on overflow.
    for (int round = 0; round < 2; ++round) {
        status = U_ZERO_ERROR;
        int32_t length = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                              static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return text;
        out.resize(static_cast<size_t>(length));
        return out;
    }
    return text;
}

std::string_view trim_white_space(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // Ill-formed bytes give a negative value and end the trimming.
        if (c < 0 || !is_trimmed_character(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // Stepping back stops at start, so text made up of white space ends as an empty view.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !is_trimmed_character(c)) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

}  // namespace vellicor
