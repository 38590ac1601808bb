#include "web_links.hpp"

#include <optional>
#include <vector>

#include "main/url_text.hpp"
#include "platform/links.hpp"

namespace vellicor {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = ascii_lower(c);
    return lowered;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The scheme of "scheme:rest" (a letter, then letters, digits, "+", "-" or
// "."), lower-cased; nothing when the text does not start with one.
std::optional<std::string> scheme_of(std::string_view text) {
    if (text.empty() || !is_ascii_letter(text[0])) return std::nullopt;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') return ascii_lowered(text.substr(0, i));
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return std::nullopt;
}

// White space (ASCII and the Unicode spaces) or a control character.
bool has_space_or_control(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte <= 0x20 || byte == 0x7f) return true;
        const auto at = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
        if (byte == 0xc2 && (at(1) <= 0xa0 && at(1) >= 0x80)) return true;           // C1 controls, U+00A0
        if (byte == 0xe1 && at(1) == 0x9a && at(2) == 0x80) return true;             // U+1680
        if (byte == 0xe2 && at(1) == 0x80 && (at(2) <= 0x8a || at(2) == 0xa8 || at(2) == 0xa9 || at(2) == 0xaf))
            return true;                                                             // U+2000..200A, 2028, 2029, 202F
        if (byte == 0xe2 && at(1) == 0x81 && at(2) == 0x9f) return true;             // U+205F
        if (byte == 0xe3 && at(1) == 0x80 && at(2) == 0x80) return true;             // U+3000
        if (byte == 0xef && at(1) == 0xbb && at(2) == 0xbf) return true;             // U+FEFF
    }
    return false;
}

// Percent-encodes the bytes of `set` and every byte outside ASCII.
std::string encode(std::string_view text, std::string_view set) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || set.find(c) != std::string_view::npos) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool is_dot_segment(std::string_view segment) { return segment == "." || ascii_lowered(segment) == "%2e"; }
bool is_double_dot_segment(std::string_view segment) {
    const std::string lowered = ascii_lowered(segment);
    return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

// "/a/./b/../c" -> "/a/c"; "" -> "/".
std::string normalised_path(std::string_view path) {
    if (path.empty()) return "/";
    std::vector<std::string_view> segments;
    std::string_view rest = path.substr(1);
    for (;;) {
        const size_t end = rest.find('/');
        std::string_view segment = rest.substr(0, end);
        const bool last = end == std::string_view::npos;
        if (is_double_dot_segment(segment)) {
            if (!segments.empty()) segments.pop_back();
            if (last) segments.emplace_back();
        } else if (is_dot_segment(segment)) {
            if (last) segments.emplace_back();
        } else {
            segments.push_back(segment);
        }
        if (last) break;
        rest.remove_prefix(end + 1);
    }
    std::string out;
    for (auto segment : segments) {
        out += '/';
        out += segment;
    }
    return out.empty() ? "/" : out;
}

// A registered name of letters, digits, "-", "_" and "." or a dotted IPv4
// address, or an IPv6 literal; lower-cased. Other numeric forms ("0x7f.1",
// "127.1") would be rewritten by browsers and are refused instead.
std::optional<std::string> web_host(const std::string& host) {
    if (host.empty()) return std::nullopt;
    if (host.find(':') != std::string::npos) {
        for (char c : host)
            if (!is_ascii_digit(c) && !(ascii_lower(c) >= 'a' && ascii_lower(c) <= 'f') && c != ':' && c != '.')
                return std::nullopt;
        std::string literal = "[";
        literal += ascii_lowered(host);
        literal += ']';
        return literal;
    }
    for (char c : host)
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '-' && c != '_' && c != '.') return std::nullopt;
    std::string lowered = ascii_lowered(host);
    std::string_view last = lowered;
    if (last.ends_with('.')) last.remove_suffix(1);
    last = last.substr(last.rfind('.') == std::string_view::npos ? 0 : last.rfind('.') + 1);
    const bool numeric = !last.empty() && (is_ascii_digit(last[0]));
    if (numeric) {
        // Only a plain a.b.c.d with each part 0-255 and no leading zero.
        int parts = 0;
        std::string_view rest = lowered;
        for (;;) {
            const size_t end = rest.find('.');
            std::string_view part = rest.substr(0, end);
            if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return std::nullopt;
            for (char c : part)
                if (!is_ascii_digit(c)) return std::nullopt;
            if (std::stoi(std::string(part)) > 255) return std::nullopt;
            ++parts;
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
        if (parts != 4) return std::nullopt;
    }
    return lowered;
}

LinkKind http_link(const std::string& scheme, std::string_view target) {
    if (has_space_or_control(target) || target.find('\\') != std::string_view::npos) return RefusedLink{};
    // The authority as written: no credentials, no encoded host.
    const size_t colon = target.find(':');
    std::string_view after = target.substr(colon + 1);
    if (!after.starts_with("//")) return RefusedLink{};
    std::string_view authority = after.substr(2, after.substr(2).find_first_of("/?#"));
    if (authority.find_first_of("@%") != std::string_view::npos) return RefusedLink{};

    auto parts = platform::split_uri(std::string(target));
    if (!parts || parts->userinfo || !parts->host) return RefusedLink{};
    auto host = web_host(*parts->host);
    if (!host) return RefusedLink{};
    std::string uri = scheme + "://" + *host;
    const int default_port = scheme == "https" ? 443 : 80;
    if (parts->port >= 0 && parts->port != default_port) uri += ":" + std::to_string(parts->port);
    uri += encode(normalised_path(parts->path), "\"<>`{}");
    if (parts->query) uri.append("?").append(encode(*parts->query, "\"<>'"));
    if (parts->fragment) uri.append("#").append(encode(*parts->fragment, "\"<>`"));
    return WebLink{std::move(uri)};
}

// Some mail programs attach a local file named by an "attach" or
// "attachment" key, or put its text into the message ("insert"), and they
// differ in how much of the link they decode, how many times, and where they
// look for keys. So the whole link is judged after percent-decoding it until
// decoding changes nothing more ("%2561" is "a" to a program that decodes
// twice): its pieces between "?", "#", "&" and ";", each one's key (before
// any "=") trimmed of blanks and compared ignoring case.
bool names_local_file(std::string_view link) {
    std::string decoded(link);
    // Each round that changes the text shortens it, so this ends.
    for (std::string next = percent_decode_bytes(decoded); next != decoded; next = percent_decode_bytes(decoded))
        decoded = std::move(next);
    std::string_view rest = decoded;
    for (;;) {
        const size_t end = rest.find_first_of("?#&;");
        std::string_view key = rest.substr(0, end);
        key = key.substr(0, key.find('='));
        while (!key.empty() && static_cast<unsigned char>(key.front()) <= 0x20) key.remove_prefix(1);
        while (!key.empty() && static_cast<unsigned char>(key.back()) <= 0x20) key.remove_suffix(1);
        const std::string lowered = ascii_lowered(key);
        if (lowered == "attach" || lowered == "attachment" || lowered == "insert") return true;
        if (end == std::string_view::npos) return false;
        rest.remove_prefix(end + 1);
    }
}

LinkKind mailto_link(std::string_view target) {
    if (has_space_or_control(target)) return RefusedLink{};
    std::string_view rest = target.substr(target.find(':') + 1);
    const size_t hash = rest.find('#');
    std::string_view fragment = hash == std::string_view::npos ? std::string_view() : rest.substr(hash + 1);
    std::string_view before_fragment = rest.substr(0, hash);
    const size_t question = before_fragment.find('?');
    std::string_view address = before_fragment.substr(0, question);
    if (names_local_file(rest)) return RefusedLink{};
    std::string uri = "mailto:" + encode(address, "");
    if (question != std::string_view::npos) uri.append("?").append(encode(before_fragment.substr(question + 1), "\"<>"));
    if (hash != std::string_view::npos) uri.append("#").append(encode(fragment, "\"<>`"));
    return WebLink{std::move(uri)};
}

}  // namespace

LinkKind classify_link(std::string_view target) {
    const auto scheme = scheme_of(target);
    if (!scheme || scheme->size() == 1 || *scheme == "file") return LocalLink{};
    if (*scheme == "http" || *scheme == "https") return http_link(*scheme, target);
    if (*scheme == "mailto") return mailto_link(target);
    return RefusedLink{};
}

}  // namespace vellicor
