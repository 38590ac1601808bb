// A small HTTPS server on 127.0.0.1 for the network tests and benchmarks: a
// CA and a server certificate made at start-up, one thread per connection,
// and a scripted answer for each request.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellicor::testing_support {

class TlsConnection;

class TlsTestServer {
public:
    // `answer` runs for each accepted connection after the TLS handshake.
    using Answer = std::function<void(TlsConnection&)>;

    explicit TlsTestServer(Answer answer);
    ~TlsTestServer();

    int port() const { return port_; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
    // The test CA's certificate as PEM.
    const std::string& ca_pem() const { return ca_pem_; }
    // Connections accepted so far (counted before the handshake).
    int connections() const { return connections_.load(); }
    // Every request head and body read by TlsConnection::read_request.
    std::vector<std::string> requests() const;

    // Set on destruction; answers that stall poll it.
    bool stopping() const { return stopping_.load(); }

private:
    friend class TlsConnection;
    void accept_loop();
    void record(std::string request);

    struct Tls;
    std::unique_ptr<Tls> tls_;
    Answer answer_;
    std::string ca_pem_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

class TlsConnection {
public:
    // Reads one request: the head up to the blank line and as many body bytes
    // as its Content-Length says. Returns the raw bytes (also recorded).
    std::string read_request();
    // Writes all bytes; false when the peer is gone.
    bool write(std::string_view bytes);
    // Waits about this long, or less if the server stops.
    void stall(int milliseconds);

    TlsConnection(TlsTestServer& server, void* ssl) : server_(server), ssl_(ssl) {}

private:
    TlsTestServer& server_;
    void* ssl_;
};

// A certificate authority and a server certificate for 127.0.0.1 and
// localhost, signed by it; all as PEM.
struct TestCertificates {
    std::string ca_pem;
    std::string server_pem;
    std::string server_key_pem;
};
TestCertificates make_test_certificates();

}  // namespace vellicor::testing_support
