/*
 * Splits and joins paths purely as text, without touching the file system, and renders them for
 * messages. The splitting functions first drop trailing slashes through one shared helper, so they
 * agree on what the last component is. debug_path walks the bytes with its own decoder because it
 * must find each bad byte, whereas is_utf8 only needs a yes or no.
 */
#include "path_text.hpp"

#include <simdjson.h>

namespace vellicor {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0.
size_t utf8_sequence(std::string_view s, char32_t& code_point) {
    // The first byte is read unchecked, so the text must not be empty. code_point is set only on
    // success.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    size_t length;
    char32_t value;
    // Only the second byte has a narrower range after some leads: E0 and F0 raise the minimum to
    // shut out overlong forms, ED lowers the maximum to shut out surrogates, and F4 lowers it to
    // stop at U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed, and this check keeps the loop
    // inside the view.
    if (s.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        if (next < min || next > max) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    code_point = value;
    return length;
}

void append_hex(std::string& out, unsigned value, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[8];
    int n = 0;
    // Digits come out lowest first and are appended in reverse; the do loop makes zero give one
    // digit.
    do {
        buffer[n++] = digits[value & 0xF];
        value >>= 4;
    } while (value);
    while (n) out += buffer[--n];
}

}  // namespace

bool is_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

std::string debug_path(std::string_view path) {
    std::string out = "\"";
    while (!path.empty()) {
        char32_t c;
        const size_t length = utf8_sequence(path, c);
        if (length == 0) {
            out += "\\x";
            const unsigned value = static_cast<unsigned char>(path[0]);
            if (value < 0x10) out += '0';
            append_hex(out, value, true);
            // Skips just one byte, so decoding resumes at the very next one: E2 82 41 becomes
            // \xE2\x82A.
            path.remove_prefix(1);
            continue;
        }
        switch (c) {
        case U'\0': out += "\\0"; break;
        case U'\t': out += "\\t"; break;
        case U'\r': out += "\\r"; break;
        case U'\n': out += "\\n"; break;
        case U'\\': out += "\\\\"; break;
        case U'"': out += "\\\""; break;
        default:
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
                out += "\\u{";
                append_hex(out, static_cast<unsigned>(c), false);
                out += '}';
            } else {
                out.append(path.substr(0, length));
            }
        }
        path.remove_prefix(length);
    }
    out += '"';
    return out;
}

namespace {

std::string_view trim_trailing_slashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

std::optional<std::string> parent_folder(std::string_view path) {
    path = trim_trailing_slashes(path);
    if (path.empty() || path == "/") return std::nullopt;
    const size_t slash = path.rfind('/');
    // A bare name gives an empty string, which is different from nullopt: join_path turns it back
    // into the bare name.
    if (slash == std::string_view::npos) return std::string();
    std::string_view folder = path.substr(0, slash);
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    // Only slashes stood before the name, so "/a" has the parent "/", while "/a//b/" gives "/a".
    if (folder.empty()) return std::string("/");
    return std::string(folder);
}

std::string_view file_name(std::string_view path) {
    path = trim_trailing_slashes(path);
    if (path == "/") return {};
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool has_extension(std::string_view path) {
    const std::string_view name = file_name(path);
    if (name.empty() || name == "..") return false;
    // The search starts at index 1, so the leading dot of ".x" does not count; "..", which would
    // match there, is excluded above.
    return name.find('.', 1) != std::string_view::npos;
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path.append(name);
    return path;
}

}  // namespace vellicor
