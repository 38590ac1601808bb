#include "utf8_repair.hpp"

#include <cstddef>
#include <string_view>

#include "main/path_text.hpp"

namespace vellicor {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    std::string_view rest = bytes;
    while (!rest.empty()) {
        size_t subpart = 0;
        const size_t length = valid_length(rest, subpart);
        if (length) {
            out.append(rest.substr(0, length));
            rest.remove_prefix(length);
        } else {
            out.append(kReplacement);
            rest.remove_prefix(subpart);
        }
    }
    bytes = std::move(out);
}

}  // namespace vellicor
