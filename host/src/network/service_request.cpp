#include "service_request.hpp"

#include <curl/curl.h>

#include <memory>
#include <string_view>

#include "network/reply_body.hpp"
#include "network/service_rules.hpp"
#include "network/utf8_repair.hpp"
#include "platform/process.hpp"

namespace vellicor {

namespace {

Failure code(std::string_view text) { return fail(std::string(text)); }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// What the callbacks learn about the reply while it arrives.
struct Exchange {
    int head_status = 0;        // of the head being read
    bool head_done = false;     // the final (non-1xx) head is complete
    bool bad_status = false;    // a status line without a code of 100 to 599 stopped the transfer
    bool too_large = false;     // the size limit stopped the transfer
    std::optional<std::uint64_t> content_length;
    bool retry_after_seen = false;
    std::optional<std::string> retry_after;
    std::string body;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    if (exchange.head_done) return length;  // trailers of a chunked body

    if (line.substr(0, 5) == "HTTP/") {
        // A new head starts (after a 1xx, or the first one).
        exchange.head_status = 0;
        exchange.content_length.reset();
        exchange.retry_after_seen = false;
        exchange.retry_after.reset();
        const auto status = parse_status_line(line);
        if (!status) {
            exchange.bad_status = true;
            return 0;
        }
        exchange.head_status = *status;
        return length;
    }
    if (line == "\r\n" || line == "\n") {
        if (exchange.head_status >= 100 && exchange.head_status < 200) return length;
        exchange.head_done = true;
        if (exchange.content_length && *exchange.content_length > kMaxServiceReplyBytes) {
            exchange.too_large = true;
            return 0;  // stops before any byte of the body
        }
        if (exchange.content_length) exchange.body.reserve(static_cast<size_t>(*exchange.content_length));
        return length;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trim_blanks(line.substr(colon + 1));
    if (equals_ignoring_case(name, "Content-Length")) {
        const auto declared = parse_content_length(value);
        if (declared && (!exchange.content_length || *declared > *exchange.content_length))
            exchange.content_length = declared;
    } else if (equals_ignoring_case(name, "Retry-After") && !exchange.retry_after_seen) {
        exchange.retry_after_seen = true;
        exchange.retry_after = visible_header_value(value);
    }
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    if (!append_body_piece(exchange.body, std::string_view(data, length), kMaxServiceReplyBytes)) {
        exchange.too_large = true;  // a reply without a declared length
        return 0;
    }
    return length;
}

// The request went out and the reply's head was one that the HTTP library
// refuses before showing it (a status of other than three digits, or below
// 100, or no HTTP head at all).
bool answered_with_refused_head(CURL* handle, CURLcode sent) {
    if (sent != CURLE_UNSUPPORTED_PROTOCOL && sent != CURLE_WEIRD_SERVER_REPLY) return false;
    long request_bytes = 0;
    return curl_easy_getinfo(handle, CURLINFO_REQUEST_SIZE, &request_bytes) == CURLE_OK && request_bytes > 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Appends one header line; false when the list could not grow.
bool add_header(std::unique_ptr<curl_slist, ListDeleter>& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) return false;
    list.release();
    list.reset(grown);
    return true;
}

}  // namespace

void init_network() {
    static const CURLcode initialised = [] {
        // The editor never writes TLS session secrets to a key log: the TLS
        // libraries (ours here, the web view's in the processes it starts)
        // open the file this names when they start up.
        platform::remove_environment_variable("SSLKEYLOGFILE");
        return curl_global_init(CURL_GLOBAL_DEFAULT);
    }();
    (void)initialised;  // a failure shows as NETWORK_INIT_FAILED on each call
}

Result<ServiceResponse> perform_service_request(const ServiceConfig& config, const ServiceRequest& request) {
    const auto kind = service_kind(request.service);
    if (!kind) return code(service_codes::kInvalidService);
    if (!is_service_route(request.path)) return code(service_codes::kInvalidRoute);
    if (!is_service_method(request.method)) return code(service_codes::kInvalidMethod);
    // A token that could end its header line never leaves the host.
    if (request.token && !is_header_safe_token(*request.token)) return code(service_codes::kServerUnreachable);

    init_network();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return code(service_codes::kNetworkInitFailed);

    const bool account = *kind == ServiceKind::Account;
    const std::string url = (account ? config.account_origin : config.telemetry_origin) + encode_route(request.path);
    const long timeout_ms = account ? config.account_timeout_ms : config.telemetry_timeout_ms;

    std::unique_ptr<curl_slist, ListDeleter> headers;
    bool listed = add_header(headers, "Accept: application/json");
    if (request.token) listed = listed && add_header(headers, "Authorization: Bearer " + *request.token);
    if (request.body) listed = listed && add_header(headers, "Content-Type: application/json");
    listed = listed && add_header(headers, "Expect:");
    if (!listed) return code(service_codes::kNetworkInitFailed);

    Exchange exchange;
    CURL* handle = curl.get();
    bool set = true;
    const auto option = [&](CURLoption name, auto value) { set = set && curl_easy_setopt(handle, name, value) == CURLE_OK; };
    option(CURLOPT_URL, url.c_str());
    option(CURLOPT_PROTOCOLS_STR, "https");
    option(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    option(CURLOPT_FOLLOWLOCATION, 0L);
    option(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    option(CURLOPT_TIMEOUT_MS, timeout_ms);
    option(CURLOPT_NOSIGNAL, 1L);
    option(CURLOPT_VERBOSE, 0L);
    option(CURLOPT_SSL_VERIFYPEER, 1L);
    option(CURLOPT_SSL_VERIFYHOST, 2L);
    option(CURLOPT_PATH_AS_IS, 1L);
    option(CURLOPT_FORBID_REUSE, 1L);
    option(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    option(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    option(CURLOPT_HTTPHEADER, headers.get());
    if (request.body) {
        option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        option(CURLOPT_POSTFIELDS, request.body->data());
    }
    if (!config.ca_pem.empty()) {
        curl_blob blob{const_cast<char*>(config.ca_pem.data()), config.ca_pem.size(), CURL_BLOB_COPY};
        option(CURLOPT_CAINFO_BLOB, &blob);
        option(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    } else if (!config.ca_file.empty()) {
        option(CURLOPT_CAINFO, config.ca_file.c_str());
        option(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    if (!config.proxy_from_environment) option(CURLOPT_PROXY, "");
    option(CURLOPT_HEADERFUNCTION, on_header);
    option(CURLOPT_HEADERDATA, static_cast<void*>(&exchange));
    option(CURLOPT_WRITEFUNCTION, on_body);
    option(CURLOPT_WRITEDATA, static_cast<void*>(&exchange));
    if (!set) return code(service_codes::kNetworkInitFailed);

    const CURLcode sent = curl_easy_perform(handle);
    if (exchange.too_large) return code(service_codes::kResponseTooLarge);
    if (exchange.bad_status || (!exchange.head_done && answered_with_refused_head(handle, sent)))
        return code(service_codes::kInvalidResponse);
    if (sent != CURLE_OK || !exchange.head_done)
        return code(exchange.head_done ? service_codes::kInvalidResponse : service_codes::kServerUnreachable);

    ServiceResponse response;
    response.status = exchange.head_status;
    response.retry_after = std::move(exchange.retry_after);
    response.body = std::move(exchange.body);
    repair_utf8(response.body);
    return response;
}

}  // namespace vellicor
