// The rules a service request must pass before anything is sent, and the
// byte rules applied to what comes back. Pure functions, no network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// The command's failure codes: the code is the whole failure text.
namespace service_codes {
inline constexpr std::string_view kInvalidService = "INVALID_SERVICE";
inline constexpr std::string_view kInvalidRoute = "INVALID_ROUTE";
inline constexpr std::string_view kInvalidMethod = "INVALID_METHOD";
inline constexpr std::string_view kNetworkInitFailed = "NETWORK_INIT_FAILED";
inline constexpr std::string_view kServerUnreachable = "SERVER_UNREACHABLE";
inline constexpr std::string_view kResponseTooLarge = "RESPONSE_TOO_LARGE";
inline constexpr std::string_view kInvalidResponse = "INVALID_RESPONSE";
}  // namespace service_codes

// The largest reply body read, declared or streamed: 64 MiB.
inline constexpr std::uint64_t kMaxServiceReplyBytes = 67'108'864;

enum class ServiceKind { Account, Telemetry };

// "login" or "telemetry", byte for byte.
std::optional<ServiceKind> service_kind(std::string_view service);

// "/api/" first; no "://" anywhere; no CR, LF or backslash.
bool is_service_route(std::string_view path);

// "GET", "POST", "PUT" or "DELETE", exactly.
bool is_service_method(std::string_view method);

// A token goes into a header line: visible ASCII only (0x21-0x7E), so that
// no byte of it can end the line or start another header.
bool is_header_safe_token(std::string_view token);

// The route as it goes into the URL: bytes below 0x21, 0x7F, bytes from 0x80
// and " < > ` { } become %XX; everything else stays as it is.
std::string encode_route(std::string_view path);

// A Retry-After value is kept only when each byte is visible ASCII, the space
// or a tab; anything else gives nothing.
std::optional<std::string> visible_header_value(std::string_view value);

// The status code of a reply's status line ("HTTP/1.1 200 OK"): exactly
// three digits after the first space, 100 to 599; nothing for any other line.
std::optional<int> parse_status_line(std::string_view line);

// A Content-Length value: digits only (surrounding blanks allowed); nothing
// for anything else. Values beyond 64 bits read as the largest number.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

}  // namespace vellicor
