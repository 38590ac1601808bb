/*
 * Holds the byte-level checks on both sides of an exchange as functions without shared state.
 * perform_service_request runs the service, route, method and token checks before it builds the
 * URL with encode_route, and its header callback passes status lines and two header values through
 * the parsers here. Malformed input gives false or nullopt, and the caller decides what that means
 * for the exchange.
 */
#include "service_rules.hpp"

#include <limits>

namespace vellicor {

std::optional<ServiceKind> service_kind(std::string_view service) {
    if (service == "login") return ServiceKind::Account;
    if (service == "telemetry") return ServiceKind::Telemetry;
    return std::nullopt;
}

bool is_service_route(std::string_view path) {
    if (path.substr(0, 5) != "/api/") return false;
    if (path.find("://") != std::string_view::npos) return false;
    return path.find_first_of(std::string_view("\r\n\\", 3)) == std::string_view::npos;
}

bool is_service_method(std::string_view method) {
    return method == "GET" || method == "POST" || method == "PUT" || method == "DELETE";
}

bool is_header_safe_token(std::string_view token) {
    for (const unsigned char byte : token)
        if (byte < 0x21 || byte > 0x7E) return false;
    return true;
}

std::string encode_route(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    // Unsigned, so that bytes from 0x80 compare as large values and the shift below gives a table
    // index of 0 to 15: 0xC3 becomes %C3.
    for (const unsigned char byte : path) {
        // A percent sign is not in this list, so an escape already in the route, such as %20, is
        // not encoded twice.
        const bool escape = byte < 0x21 || byte >= 0x7F || byte == '"' || byte == '<' || byte == '>' ||
                            byte == '`' || byte == '{' || byte == '}';
        if (escape) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::optional<std::string> visible_header_value(std::string_view value) {
    for (const unsigned char byte : value)
        if (byte != 0x09 && (byte < 0x20 || byte > 0x7E)) return std::nullopt;
    return std::string(value);
}

std::optional<int> parse_status_line(std::string_view line) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view rest = line.substr(space + 1);
    int status = 0;
    size_t digits = 0;
    for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9'; ++digits) {
        // A fourth digit refuses the line, so "HTTP/1.1 2000" is not read as 200.
        if (digits == 3) return std::nullopt;
        status = status * 10 + (rest[digits] - '0');
    }
    if (digits != 3 || status < 100 || status > 599) return std::nullopt;
    return status;
}

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t number = 0;
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Sticks at the maximum instead of wrapping round to a small length that would pass the
        // size limit; later characters are still checked for being digits.
        number = number > (kMax - digit) / 10 ? kMax : number * 10 + digit;
    }
    return number;
}

}  // namespace vellicor
