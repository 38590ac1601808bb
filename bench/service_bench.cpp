// service_request against a local HTTPS server: the round trip of a small
// reply next to the curl program's against the same server in the same run,
// and the peak memory of a 64 MiB reply on its way to the page and of a
// reply without a declared length refused at the 64 MiB limit, and the
// repair of 60 MiB of text with an invalid byte in it. Prints the
// figures and fails when the round trip is above 1.5x curl's, the accepted
// reply's peak above 3x the body or the refused one's above 1.25x the limit.
//
//   service_bench [requests]   (default 200)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include "network/service_command.hpp"
#include "network/service_request.hpp"
#include "network/utf8_repair.hpp"
#include "tls_test_server.hpp"

using namespace vellicor;
using vellicor::testing_support::TlsConnection;
using vellicor::testing_support::TlsTestServer;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kBigBody = 67'108'864;

long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return -1;
}

// Starts a new peak: the kernel sets the high-water mark to the current size.
bool reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int requests = argc > 1 ? std::atoi(argv[1]) : 200;
    init_network();
    int status = 0;

    const std::string small = "{\"accepted\":[\"3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b\"]}";
    TlsTestServer server([&](TlsConnection& connection) {
        const std::string request = connection.read_request();
        if (request.rfind("GET /api/big ", 0) == 0) {
            connection.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBigBody) + "\r\nConnection: close\r\n\r\n");
            const std::string piece(1 << 20, 'x');
            for (size_t sent = 0; sent < kBigBody && connection.write(piece); sent += piece.size()) {
            }
            return;
        }
        if (request.rfind("GET /api/stream ", 0) == 0) {
            // Chunks of 1 MiB, past the limit, without a declared length.
            connection.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
            const std::string chunk = "100000\r\n" + std::string(1 << 20, 'y') + "\r\n";
            for (size_t sent = 0; sent <= kBigBody && connection.write(chunk); sent += 1 << 20) {
            }
            return;
        }
        connection.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         std::to_string(small.size()) + "\r\nConnection: close\r\n\r\n" + small);
    });

    ServiceConfig config;
    config.account_origin = server.origin();
    config.telemetry_origin = "https://localhost:" + std::to_string(server.port());
    config.ca_pem = server.ca_pem();
    config.proxy_from_environment = false;
    const ServiceRequest upload{"login", "/api/events", "POST", std::string("{\"events\":[]}"), std::nullopt};

    // Round trip of a small reply.
    for (int i = 0; i < 5; ++i) (void)perform_service_request(config, upload);
    auto start = Clock::now();
    for (int i = 0; i < requests; ++i) {
        auto reply = perform_service_request(config, upload);
        if (!reply || reply->status != 200) {
            std::printf("request failed: %s\n", reply ? "status" : reply.error().c_str());
            return 1;
        }
    }
    const double ours = seconds(start) / requests;

    const auto folder = std::filesystem::temp_directory_path() / ("vellicor-service-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto ca = folder / "ca.pem";
    const auto urls = folder / "urls.txt";
    std::ofstream(ca) << server.ca_pem();
    {
        std::ofstream list(urls);
        for (int i = 0; i < requests; ++i) list << "url = \"" << server.origin() << "/api/events\"\noutput = \"/dev/null\"\n";
    }
    const std::string curl = "curl --silent --show-error --fail --http1.1 --no-sessionid --noproxy '*' --cacert '" +
                             ca.string() + "' -X POST -H 'Content-Type: application/json' -d '{\"events\":[]}' --config '" +
                             urls.string() + "'";
    (void)std::system((curl.substr(0, curl.find(" --config")) + " -o /dev/null " + server.origin() + "/api/events").c_str());
    start = Clock::now();
    const int curl_status = std::system(curl.c_str());
    const double theirs = seconds(start) / requests;
    std::filesystem::remove_all(folder);
    if (curl_status != 0) {
        std::printf("the curl program failed (%d)\n", curl_status);
        return 1;
    }
    const double ratio = ours / theirs;
    std::printf("small reply round trip: %.3f ms per request; curl program: %.3f ms; ratio %.2f (limit 1.5)\n",
                ours * 1000, theirs * 1000, ratio);
    if (ratio > 1.5) status = 1;

    // A 64 MiB reply: the bytes read, their text and the command's reply.
    const long before = status_kib("VmRSS");
    if (!reset_peak()) std::printf("(the peak cannot be reset here; it includes earlier work)\n");
    start = Clock::now();
    size_t reply_size = 0;
    {
        auto reply = perform_service_request(config, ServiceRequest{"login", "/api/big", "GET", std::nullopt, std::nullopt});
        if (!reply || reply->body.size() != kBigBody) {
            std::printf("the 64 MiB request failed: %s\n", reply ? "short body" : reply.error().c_str());
            return 1;
        }
        const CommandReply sent = service_command_reply(std::move(reply).value());
        reply_size = sent.head.size() + sent.body.size();
    }
    const double took = seconds(start);
    const long peak = status_kib("VmHWM");
    const double growth = static_cast<double>(peak - before) * 1024 / kBigBody;
    std::printf("64 MiB reply: %.0f ms, %zu bytes of reply; peak memory %.2fx the body above the start (limit 3)\n",
                took * 1000, reply_size, growth);
    if (growth >= 3) status = 1;

    // The same limit reached by a reply without a declared length: refused,
    // after holding at most the limit.
    const long idle = status_kib("VmRSS");
    reset_peak();
    start = Clock::now();
    {
        auto reply = perform_service_request(config, ServiceRequest{"login", "/api/stream", "GET", std::nullopt, std::nullopt});
        if (reply || reply.error() != "RESPONSE_TOO_LARGE") {
            std::printf("the reply past the limit was not refused: %s\n", reply ? "accepted" : reply.error().c_str());
            return 1;
        }
    }
    const double refused_took = seconds(start);
    const long refused_peak = status_kib("VmHWM");
    const double refused_growth = static_cast<double>(refused_peak - idle) * 1024 / kBigBody;
    std::printf("64 MiB chunked reply refused at the limit: %.0f ms; peak memory %.0f MiB above the start, %.2fx the limit (limit 1.25)\n",
                refused_took * 1000, static_cast<double>(refused_peak - idle) / 1024, refused_growth);
    if (refused_growth > 1.25) status = 1;

    // A 60 MiB text with Chinese in it, valid and with one invalid byte.
    std::string text;
    while (text.size() < (60u << 20)) text += "{\"title\":\"\xE8\x8A\x82\xE7\x82\xB9 12 Step\",\"note\":\"line\"},";
    double valid_ms = 1e9, repair_ms = 1e9;
    for (int round = 0; round < 3; ++round) {
        std::string valid = text;
        start = Clock::now();
        repair_utf8(valid);
        valid_ms = std::min(valid_ms, seconds(start) * 1000);
        std::string broken = text;
        broken[1000] = '\xFF';
        start = Clock::now();
        repair_utf8(broken);
        repair_ms = std::min(repair_ms, seconds(start) * 1000);
    }
    std::printf("60 MiB of text: %.0f ms to check it valid, %.0f ms to repair one invalid byte in it (best of 3)\n", valid_ms, repair_ms);
    return status;
}
