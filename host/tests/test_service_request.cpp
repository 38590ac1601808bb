/*
 * Runs service requests against a local TLS server that answers scripted bytes, then compares what
 * the server received with what the caller got back. A ServiceRequest goes through
 * perform_service_request, which yields a response or one of the service codes, and
 * service_command_reply turns a response into the text for the page. Tests of refusals also count
 * the server's connections, since a refused request must not reach the network. Two tests stand
 * apart: one only decodes command arguments, and the last one searches the host's source text for
 * TLS settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>

#include "main/args.hpp"
#include "network/reply_body.hpp"
#include "network/service_command.hpp"
#include "network/service_request.hpp"
#include "network/service_rules.hpp"
#include "network/utf8_repair.hpp"
#include "tls_test_server.hpp"

using namespace vellicor;
using vellicor::testing_support::TlsConnection;
using vellicor::testing_support::TlsTestServer;

namespace {

// Both origins lead to the same server under different host names. The server's own CA is trusted
// here, and proxy settings from the environment are ignored, as they could send the request
// elsewhere.
ServiceConfig config_for(const TlsTestServer& server) {
    ServiceConfig config;
    config.account_origin = server.origin();
    config.telemetry_origin = "https://localhost:" + std::to_string(server.port());
    config.ca_pem = server.ca_pem();
    config.proxy_from_environment = false;
    return config;
}

// Body and token are optional on purpose: no body and an empty body produce different headers, as
// the first test shows.
ServiceRequest request(std::string service, std::string path, std::string method,
                       std::optional<std::string> body = std::nullopt, std::optional<std::string> token = std::nullopt) {
    return ServiceRequest{std::move(service), std::move(path), std::move(method), std::move(body), std::move(token)};
}

// A server that reads the request and answers these bytes.
TlsTestServer::Answer reply_with(std::string bytes) {
    // The answer owns its bytes, so it can outlive the caller's string and be used for more than
    // one connection.
    return [bytes = std::move(bytes)](TlsConnection& connection) {
        connection.read_request();
        connection.write(bytes);
    };
}

struct ParsedRequest {
    std::string request_line;
    std::vector<std::string> headers;  // sorted
    std::string body;
};

ParsedRequest parse(const std::string& raw) {
    ParsedRequest parsed;
    // The head ends before the blank line, so the last header line has no carriage return left
    // while the others do; that is why the loop below checks before it cuts.
    const size_t end = raw.find("\r\n\r\n");
    std::istringstream head(raw.substr(0, end));
    std::string line;
    std::getline(head, line);
    parsed.request_line = line.substr(0, line.size() - 1);
    while (std::getline(head, line)) parsed.headers.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    // Sorted because the order of headers carries no meaning here; expected lists have to be
    // written in sorted order too.
    std::sort(parsed.headers.begin(), parsed.headers.end());
    parsed.body = raw.substr(end + 4);
    return parsed;
}

// The command's reply as it goes to the page: the line of its other fields,
// then the body's text.
std::string command_reply_text(ServiceResponse response) {
    // The head already ends with a newline, so joining the two parts gives the full text as the
    // page receives it.
    const CommandReply reply = service_command_reply(std::move(response));
    EXPECT_TRUE(reply.service_reply);
    EXPECT_FALSE(reply.binary);
    return reply.head + reply.body;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(ServiceRequest, SendsExactlyTheRequestHeadersAndBody) {
    TlsTestServer server(reply_with("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}"));
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
    // Without a body neither Content-Type nor Content-Length is sent, while an empty body sends
    // both, with length 0. In the route, unsafe bytes are percent-encoded but an existing %20 is
    // left alone, and "/../" is sent as written, not folded. Strings that hold a NUL are built
    // with an explicit length, because the literal alone would stop at it.
    struct Case {
        ServiceRequest sent;
        std::string request_line;
        std::vector<std::string> headers;
        std::string body;
    } cases[] = {
        {request("login", "/api/login", "POST", "{\"u\":\"x\"}", "t"), "POST /api/login HTTP/1.1",
         {"Accept: application/json", "Authorization: Bearer t", "Content-Length: 9", "Content-Type: application/json", host},
         "{\"u\":\"x\"}"},
        {request("login", "/api/projects", "GET"), "GET /api/projects HTTP/1.1", {"Accept: application/json", host}, ""},
        {request("login", "/api/x", "PUT", ""), "PUT /api/x HTTP/1.1",
         {"Accept: application/json", "Content-Length: 0", "Content-Type: application/json", host}, ""},
        // A NUL inside the body is sent; one in the route is escaped, not an end.
        {request("login", "/api/a b\xC3\xA9\"{}`<>%20?q=1&r=2", "DELETE", std::string("{\"a\":\"\0\"}", 9)),
         "DELETE /api/a%20b%C3%A9%22%7B%7D%60%3C%3E%20?q=1&r=2 HTTP/1.1",
         {"Accept: application/json", "Content-Length: 9", "Content-Type: application/json", host},
         std::string("{\"a\":\"\0\"}", 9)},
        {request("login", std::string("/api/\0x", 7), "GET"), "GET /api/%00x HTTP/1.1", {"Accept: application/json", host}, ""},
        {request("login", "/api/../admin", "GET"), "GET /api/../admin HTTP/1.1", {"Accept: application/json", host}, ""},
    };
    // The server keeps all requests across the cases, so the count must grow by exactly one each
    // time and the newest entry belongs to the current case.
    size_t index = 0;
    for (const auto& c : cases) {
        auto reply = perform_service_request(config_for(server), c.sent);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(command_reply_text(*reply), "{\"retryAfter\":null,\"status\":200}\n{\"a\":1}");
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), index + 1);
        const ParsedRequest seen = parse(requests[index++]);
        EXPECT_EQ(seen.request_line, c.request_line);
        EXPECT_EQ(seen.headers, c.headers) << c.request_line;
        EXPECT_EQ(seen.body, c.body);
    }
}

TEST(ServiceRequest, RefusesBadRequestsBeforeConnecting) {
    TlsTestServer server(reply_with("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    struct Case {
        ServiceRequest sent;
        std::string_view code;
    } cases[] = {
        {request("LOGIN", "/api/login", "POST"), service_codes::kInvalidService},
        {request("Login", "/api/login", "POST"), service_codes::kInvalidService},
        {request("", "/api/login", "POST"), service_codes::kInvalidService},
        {request(std::string("login\0", 6), "/api/login", "POST"), service_codes::kInvalidService},
        {request("nope", "/x", "PATCH"), service_codes::kInvalidService},
        {request("login", "/x", "PATCH"), service_codes::kInvalidRoute},
        {request("login", "/api", "GET"), service_codes::kInvalidRoute},
        {request("login", "/API/x", "GET"), service_codes::kInvalidRoute},
        {request("login", "/api/x?u=https://e", "GET"), service_codes::kInvalidRoute},
        {request("login", "/api/a\\b", "GET"), service_codes::kInvalidRoute},
        {request("login", "/api/a\rb", "GET"), service_codes::kInvalidRoute},
        {request("telemetry", "/api/a\nHost: x", "GET"), service_codes::kInvalidRoute},
        {request("login", "/api/x", "get"), service_codes::kInvalidMethod},
        {request("login", "/api/x", "PATCH"), service_codes::kInvalidMethod},
        {request("login", "/api/x", "HEAD"), service_codes::kInvalidMethod},
        {request("login", "/api/x", "GET "), service_codes::kInvalidMethod},
        // A token must not be able to end its header line or add another.
        {request("login", "/api/x", "GET", std::nullopt, "t\r\nX-Injected: 1"), service_codes::kServerUnreachable},
        {request("login", "/api/x", "GET", std::nullopt, std::string("t\0u", 3)), service_codes::kServerUnreachable},
        {request("login", "/api/x", "GET", std::nullopt, "a b"), service_codes::kServerUnreachable},
        {request("login", "/api/x", "GET", std::nullopt, "\xC3\xA9"), service_codes::kServerUnreachable},
    };
    for (const auto& c : cases) {
        auto reply = perform_service_request(config_for(server), c.sent);
        ASSERT_FALSE(reply) << c.sent.service << " " << c.sent.path << " " << c.sent.method;
        EXPECT_EQ(reply.error(), c.code) << c.sent.service << " " << c.sent.path << " " << c.sent.method;
    }
    // The server would have answered 200, so a request that slipped through would show up both as
    // a success and as a connection.
    EXPECT_EQ(server.connections(), 0);

    // The edges that pass: "/api/" alone, a percent-encoded query, a 64-hex token.
    for (const auto& path : {"/api/", "/api/x?a=%3A%2F%2F&b=2"}) {
        auto reply = perform_service_request(config_for(server), request("telemetry", path, "GET", std::nullopt,
                                                                        std::string(64, 'a')));
        EXPECT_TRUE(reply) << path << ": " << (reply ? "" : reply.error());
    }
}

TEST(ServiceRequest, AnswersEveryStatusAndNeverFollowsRedirects) {
    // The redirect points to another port, and following it would lose the 302 and its body. An
    // interim 100 head is skipped together with its huge Content-Length; status and length come
    // from the final head. The chunks of 3 and 2 bytes join to "abcde".
    struct Case {
        std::string reply;
        long status;
        std::string body;
    } cases[] = {
        {"HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:1/api/elsewhere\r\nContent-Length: 5\r\n\r\nmoved", 302, "moved"},
        {"HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno", 404, "no"},
        {"HTTP/1.1 503 Unavailable\r\nContent-Length: 4\r\n\r\nbusy", 503, "busy"},
        {"HTTP/1.1 100 Continue\r\nContent-Length: 99999999999\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 200, "ok"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 200, "abcde"},
    };
    for (const auto& c : cases) {
        // A server's answer is fixed when it is built, so each case gets its own; that also makes
        // the request count below start from zero.
        TlsTestServer server(reply_with(c.reply));
        auto reply = perform_service_request(config_for(server), request("login", "/api/x", "GET"));
        ASSERT_TRUE(reply) << c.reply << ": " << reply.error();
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->body, c.body);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST(ServiceRequest, AStatusOutside100To599IsAnInvalidResponse) {
    // The number must have three digits and lie within 100 to 599: 0200 and 020 fail on their
    // length, 099 and 600 on their value. The reason text may be left out, as in "HTTP/1.1 404".
    struct Case {
        std::string status_line;
        std::optional<long> status;  // none: INVALID_RESPONSE
    } cases[] = {
        {"HTTP/2 99999999999999999999 OK", std::nullopt},
        {"HTTP/1.1 99999999999999999999 OK", std::nullopt},
        {"HTTP/2 2000 OK", std::nullopt},
        {"HTTP/1.1 0200 OK", std::nullopt},
        {"HTTP/1.1 020 OK", std::nullopt},
        {"HTTP/1.1 OK", std::nullopt},
        {"HTTP/1.1 ", std::nullopt},
        {"HTTP/1.1 99 Low", std::nullopt},
        {"HTTP/1.1 099 Low", std::nullopt},
        {"HTTP/1.1 600 High", std::nullopt},
        {"HTTP/2 600 High", std::nullopt},
        {"HTTP/1.1 100 Continue", std::nullopt},  // a final head must follow
        {"HTTP/1.1 200 OK", 200},
        {"HTTP/2 201 Created", 201},
        {"HTTP/1.1 599 Edge", 599},
        {"HTTP/1.1 404", 404},
    };
    for (const auto& c : cases) {
        // Everything after the status line is the same in all cases, so a different outcome can
        // come only from that line.
        TlsTestServer server(reply_with(c.status_line + "\r\nContent-Length: 2\r\n\r\nok"));
        auto reply = perform_service_request(config_for(server), request("login", "/api/x", "GET"));
        if (c.status) {
            ASSERT_TRUE(reply) << c.status_line << ": " << reply.error();
            EXPECT_EQ(reply->status, *c.status) << c.status_line;
            EXPECT_EQ(reply->body, "ok") << c.status_line;
        } else {
            // Turns an unexpected success into a text with its status, so a failed comparison
            // shows which number was let through.
            EXPECT_EQ(reply ? "status " + std::to_string(reply->status) : reply.error(), service_codes::kInvalidResponse)
                << c.status_line;
        }
    }
}

TEST(ServiceRequest, KeepsOnlyAVisibleFirstRetryAfter) {
    // An empty value is kept as an empty string, which is not the same as having no header. A
    // control byte or a byte above ASCII drops the whole value, but a tab inside stays. Of two
    // headers the first counts, whatever the case of its name.
    struct Case {
        std::string headers;
        std::optional<std::string> retry_after;
    } cases[] = {
        {"Retry-After: 120\r\n", "120"},
        {"Retry-After: Wed, 21 Oct 2026 07:28:00 GMT\r\n", "Wed, 21 Oct 2026 07:28:00 GMT"},
        {"Retry-After:\r\n", ""},
        {"Retry-After: 1\x80\r\n", std::nullopt},
        {"Retry-After: 1\x01\r\n", std::nullopt},
        {"", std::nullopt},
        {"retry-after: 7\r\nRetry-After: 9\r\n", "7"},
        {"Retry-After: 1\t2\r\n", "1\t2"},
    };
    for (const auto& c : cases) {
        TlsTestServer server(reply_with("HTTP/1.1 503 Busy\r\n" + c.headers + "Content-Length: 0\r\n\r\n"));
        auto reply = perform_service_request(config_for(server), request("telemetry", "/api/events", "POST", "{}"));
        ASSERT_TRUE(reply) << c.headers << ": " << reply.error();
        EXPECT_EQ(reply->retry_after, c.retry_after) << c.headers;
    }
    TlsTestServer server(reply_with("HTTP/1.1 429 Slow\r\nRetry-After: 120\r\nContent-Length: 0\r\n\r\n"));
    auto reply = perform_service_request(config_for(server), request("login", "/api/x", "GET"));
    ASSERT_TRUE(reply);
    // The line of fields ends with a newline even when no body follows.
    EXPECT_EQ(command_reply_text(*reply), "{\"retryAfter\":\"120\",\"status\":429}\n");
    // Quotes and backslashes of a kept value are escaped in the line of fields.
    TlsTestServer quoting(reply_with("HTTP/1.1 503 Busy\r\nRetry-After: \"1\\2\"\r\nContent-Length: 2\r\n\r\n{}"));
    auto quoted = perform_service_request(config_for(quoting), request("login", "/api/x", "GET"));
    ASSERT_TRUE(quoted);
    // The received value is "1\2" with its quotes. Each quote and the backslash gain a backslash,
    // so the line stays valid JSON.
    EXPECT_EQ(command_reply_text(*quoted), "{\"retryAfter\":\"\\\"1\\\\2\\\"\",\"status\":503}\n{}");
}

TEST(ServiceRequest, DecodesTheBodyAsUtf8WithReplacement) {
    // EF BF BD is the replacement character U+FFFD. A sequence that starts correctly but is cut
    // short gives one replacement in total, so E4 BD becomes one. Bytes that cannot belong
    // together are replaced singly: ED does not allow A0 after it, so ED A0 80 gives three. A byte
    // order mark and a NUL are valid and stay.
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"a\xFF\xFE" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
        {"\xEF\xBB\xBF{}", "\xEF\xBB\xBF{}"},
        {"\xE4\xBD", "\xEF\xBF\xBD"},
        {"\xE4\xBD" "a", "\xEF\xBF\xBD" "a"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        // The repair works in place and may lengthen the text, since one bad byte becomes three,
        // so it gets a copy and the table stays unchanged.
        std::string bytes = c.bytes;
        repair_utf8(bytes);
        EXPECT_EQ(bytes, c.text);
    }
    TlsTestServer server(reply_with("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\na\xFF\xFE" "b"));
    auto reply = perform_service_request(config_for(server), request("login", "/api/x", "GET"));
    ASSERT_TRUE(reply);
    // The same repair has to show in the text for the page: four bytes arrive, and the two bad
    // ones come out as two replacements.
    EXPECT_EQ(command_reply_text(*reply), "{\"retryAfter\":null,\"status\":200}\na\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

TEST(ServiceRequest, CapsTheReplyAt64MiB) {
    // 64 * 1024 * 1024 bytes. A body of exactly this size is accepted; one byte more is refused.
    constexpr size_t kCap = 67'108'864;
    {
        TlsTestServer server([](TlsConnection& connection) {
            connection.read_request();
            connection.write("HTTP/1.1 200 OK\r\nContent-Length: 67108864\r\n\r\n");
            connection.write(std::string(kCap, 'x'));
        });
        auto reply = perform_service_request(config_for(server), request("login", "/api/big", "GET"));
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body.size(), kCap);
    }
    {
        TlsTestServer server([](TlsConnection& connection) {
            connection.read_request();
            // Declares one byte above the cap and then sends nothing.
            connection.write("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n");
            connection.stall(10'000);
        });
        const auto start = std::chrono::steady_clock::now();
        auto reply = perform_service_request(config_for(server), request("login", "/api/big", "GET"));
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error(), service_codes::kResponseTooLarge);
        // The server stalls for ten seconds, so an answer within one second means the refusal
        // rests on the declared length and does not wait for the body.
        EXPECT_LT(seconds_since(start), 1.0);
    }
    {
        // Without a declared length the bytes read are capped as well.
        TlsTestServer server([](TlsConnection& connection) {
            connection.read_request();
            connection.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // The chunk size is written in hex: 100000 is 1,048,576 bytes, one mebibyte.
            const std::string chunk = "100000\r\n" + std::string(0x100000, 'y') + "\r\n";
            // 80 chunks make 80 MiB, so the cap is passed with the 65th. The loop also ends when a
            // write fails, which happens once the client has closed the connection.
            for (int i = 0; i < 80 && connection.write(chunk); ++i) {
            }
        });
        auto reply = perform_service_request(config_for(server), request("login", "/api/stream", "GET"));
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error(), service_codes::kResponseTooLarge);
    }
}

// A body without a declared length, read piece by piece until the limit
// refuses it: at no growth do the old bytes and their copy together pass a
// quarter above the limit, and the room never does either.
TEST(ServiceReplyBody, GrowsWithinTheLimitWhenNoLengthWasDeclared) {
    constexpr size_t kLimit = 67'108'864;
    // 16,384 divides the limit evenly, so the body can fill it exactly. 1,000 does not: the body
    // stops at 67,108,000 bytes because one more piece would make 67,109,000. The last size, 3 MiB
    // and 7 bytes, makes each step large.
    for (const size_t piece_size : {size_t{16'384}, size_t{1'000}, size_t{3'145'735}}) {
        const std::string piece(piece_size, 'z');
        std::string body;
        size_t most_room = 0;
        size_t most_copied = 0;
        for (;;) {
            const size_t room = body.capacity();
            const size_t held = body.size();
            if (!append_body_piece(body, piece, kLimit)) break;
            // A changed capacity means the text moved to a new buffer. During the move the old
            // bytes and their copy exist together, hence twice the size held before.
            if (body.capacity() != room) most_copied = std::max(most_copied, 2 * held);
            most_room = std::max(most_room, body.capacity());
        }
        // Shows that the loop ended because of the limit and not because a piece that still fitted
        // was turned down.
        EXPECT_GT(body.size() + piece_size, kLimit) << piece_size;
        EXPECT_LE(body.size(), kLimit) << piece_size;
        EXPECT_LE(most_room, kLimit + kLimit / 4) << piece_size;
        // The bound is 83,886,080 bytes, so the last move has to happen while at most 40 MiB are
        // held; growing by plain doubling up to the limit is not enough by itself.
        EXPECT_LE(most_copied, kLimit + kLimit / 4) << piece_size;
    }
}

TEST(ServiceRequest, FailsOnBrokenOrUntrustedReplies) {
    // The code depends on how far the reply got. Once a valid head has arrived, a short body or a
    // chunk size that is not hex is an invalid response. Closing without a head, or a certificate
    // that is not trusted, means the server was not reached.
    struct Case {
        std::string reply;
        bool trusted;
        std::string_view code;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true, service_codes::kInvalidResponse},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", true, service_codes::kInvalidResponse},
        {"", true, service_codes::kServerUnreachable},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, service_codes::kServerUnreachable},
    };
    for (const auto& c : cases) {
        TlsTestServer server(reply_with(c.reply));
        ServiceConfig config = config_for(server);
        if (!c.trusted) config.ca_pem.clear();  // the system's roots do not know the test CA
        auto reply = perform_service_request(config, request("login", "/api/x", "GET"));
        ASSERT_FALSE(reply) << c.reply;
        EXPECT_EQ(reply.error(), c.code) << c.reply;
    }
    // Plain HTTP is refused before a connection is made.
    TlsTestServer plain(reply_with("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    ServiceConfig insecure = config_for(plain);
    // Only the scheme differs from a working setup, so the refusal below can be put down to plain
    // HTTP.
    insecure.account_origin = "http://127.0.0.1:" + std::to_string(plain.port());
    auto refused_http = perform_service_request(insecure, request("login", "/api/x", "GET"));
    ASSERT_FALSE(refused_http);
    EXPECT_EQ(refused_http.error(), service_codes::kServerUnreachable);
    EXPECT_EQ(plain.connections(), 0);

    ServiceConfig nowhere;
    nowhere.account_origin = "https://127.0.0.1:1";
    // With a proxy taken from the environment, the request could reach that proxy instead of the
    // closed port.
    nowhere.proxy_from_environment = false;
    auto refused = perform_service_request(nowhere, request("login", "/api/x", "GET"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), service_codes::kServerUnreachable);
}

TEST(ServiceRequest, OneDeadlineFromConnectToTheLastByte) {
    // Both servers stall for 8 seconds, longer than the 5 second deadline, so it is the client
    // that ends each request.
    TlsTestServer silent([](TlsConnection& connection) {
        connection.read_request();
        connection.stall(8'000);
    });
    TlsTestServer stalls_in_body([](TlsConnection& connection) {
        connection.read_request();
        connection.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        connection.stall(8'000);
    });
    auto timed = [](const TlsTestServer& server) {
        // Each request runs on its own thread, so the two waits overlap and the test takes about
        // five seconds, not ten. The server is captured by reference and has to outlive the task;
        // both results are fetched below while the servers still exist.
        return std::async(std::launch::async, [&server] {
            const auto start = std::chrono::steady_clock::now();
            auto reply = perform_service_request(config_for(server), request("telemetry", "/api/events", "POST", "{}"));
            return std::make_pair(reply ? std::string("ok") : reply.error(), seconds_since(start));
        });
    };
    auto no_head = timed(silent);
    auto no_body = timed(stalls_in_body);
    const auto [head_code, head_seconds] = no_head.get();
    const auto [body_code, body_seconds] = no_body.get();
    EXPECT_EQ(head_code, service_codes::kServerUnreachable);
    EXPECT_NEAR(head_seconds, 5.0, 0.5);
    // The deadline is the same before and after the head, but the code is not: the head had
    // arrived here, so the reply counts as broken and not as absent. The clock does not start
    // again with the first byte.
    EXPECT_EQ(body_code, service_codes::kInvalidResponse);
    EXPECT_NEAR(body_seconds, 5.0, 0.5);
}

TEST(ServiceRequestCommand, DecodesItsArgumentsAndRunsOnAThreadOfItsOwn) {
    // A null body or token counts as left out. A missing path or a value of the wrong type is
    // refused with a message that names the argument.
    struct Case {
        std::string body;
        std::string failure;  // empty: accepted
    } cases[] = {
        {R"({"service":"login","path":"/api/x","method":"GET"})", ""},
        {R"({"service":"login","path":"/api/x","method":"POST","body":"{}","token":"t"})", ""},
        {R"({"service":"login","path":"/api/x","method":"POST","body":null,"token":null})", ""},
        {R"({"service":"login","method":"GET"})", "invalid args `path` for command `service_request`"},
        {R"({"service":1,"path":"/api/x","method":"GET"})", "invalid args `service` for command `service_request`"},
        {R"({"service":"login","path":"/api/x","method":"GET","token":5})", "invalid args `token` for command `service_request`"},
    };
    for (const auto& c : cases) {
        // Only decodes the arguments and chooses where the command will run; no request is sent,
        // so the empty services are enough.
        auto plan = prepare_service_request(Invocation{"service_request", c.body, false}, CommandServices{});
        if (c.failure.empty()) {
            ASSERT_TRUE(plan) << c.body << ": " << plan.error();
            EXPECT_EQ(plan->where, CommandPlan::Where::OwnThread);
        } else {
            ASSERT_FALSE(plan) << c.body;
            // Compares the start of the message only, as it may go on with details of the decoding
            // error.
            EXPECT_EQ(plan.error().rfind(c.failure, 0), 0u) << plan.error();
        }
    }
}

// Verification stays on everywhere in the host: every setting of the peer and
// host checks in the sources keeps the strict value, and nothing relaxes TLS.
TEST(ServiceRequestSources, NothingTurnsCertificateChecksOff) {
    namespace fs = std::filesystem;
    // Takes the kind of check and its value up to the closing parenthesis, so
    // "CURLOPT_SSL_VERIFYPEER, 1L)" yields PEER and 1L. STATUS is matched as well and then fails
    // below, since only PEER and HOST have an accepted value.
    const std::regex setting(R"(CURLOPT_SSL_VERIFY(PEER|HOST|STATUS)\s*,\s*([^)]*)\))");
    // Matches the text of settings that would switch checks off, change TLS options, name a fixed
    // certificate folder, follow redirects or turn on verbose output. The search covers comments
    // and strings too, so even mentioning such a setting there fails the test.
    const std::regex relaxing(R"(CURLOPT_(PROXY_)?SSL_VERIFY\w*\s*,\s*0|CURLSSLOPT_\w+|CURLOPT_(PROXY_)?SSL_OPTIONS|CURLOPT_(PROXY_)?CAPATH\s*,\s*"|CURLOPT_FOLLOWLOCATION\s*,\s*1|CURLOPT_VERBOSE\s*,\s*1)");
    int settings = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELLICOR_SOURCE_DIR) / "host/src")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        EXPECT_FALSE(std::regex_search(source, relaxing)) << entry.path();
        for (std::sregex_iterator it(source.begin(), source.end(), setting), end; it != end; ++it) {
            ++settings;
            const std::string value = (*it)[2];
            // libcurl compares the certificate's name with the host only at 2, so 1 is not
            // accepted for HOST.
            EXPECT_TRUE(((*it)[1] == "PEER" && value == "1L") || ((*it)[1] == "HOST" && value == "2L"))
                << entry.path() << ": " << it->str();
        }
    }
    // Without this count the test would also pass if both settings were removed or written in a
    // form the pattern does not find. Setting them in a second place needs a new number here.
    EXPECT_EQ(settings, 2);  // both set explicitly, once
}
