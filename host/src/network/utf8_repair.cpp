#include "utf8_repair.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "main/path_text.hpp"

namespace vellicor {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr size_t kBlock = 64 * 1024;

bool in(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The length of the valid sequence at the start of `bytes`, or 0 with
// `subpart` set to how many bytes the invalid start covers (at least 1).
size_t valid_length(std::string_view bytes, size_t& subpart) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    subpart = 1;
    if (b0 < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (in(b0, 0xC2, 0xDF)) {
        length = 2;
    } else if (in(b0, 0xE0, 0xEF)) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (in(b0, 0xF0, 0xF4)) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return 0;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (i == 1 ? !in(byte, low, high) : !in(byte, 0x80, 0xBF)) return 0;
        subpart = i + 1;
    }
    return length;
}

}  // namespace

void repair_utf8(std::string& bytes) {
    if (is_utf8(bytes)) return;
    const std::string_view text = bytes;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t kept = 0;  // start of the valid bytes not yet copied
    size_t at = 0;
    while (at < text.size()) {
        // Valid stretches are stepped over a block at a time and copied in
        // one piece at the next fault; a block with a fault in it is walked
        // sequence by sequence. A block ends where a sequence starts.
        size_t end = std::min(text.size(), at + kBlock);
        while (end > at && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        if (end > at && is_utf8(text.substr(at, end - at))) {
            at = end;
            continue;
        }
        if (end == at) end = std::min(text.size(), at + kBlock);
        while (at < end) {
            size_t subpart = 0;
            const size_t length = valid_length(text.substr(at), subpart);
            if (length) {
                at += length;
                continue;
            }
            out.append(text.substr(kept, at - kept));
            out.append(kReplacement);
            at += subpart;
            kept = at;
        }
    }
    out.append(text.substr(kept));
    bytes = std::move(out);
}

}  // namespace vellicor
