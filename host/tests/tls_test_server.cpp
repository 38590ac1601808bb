/*
 * Runs a loopback TLS server whose replies come from a callback. The constructor makes a throwaway
 * CA and server certificate, loads the latter into an OpenSSL context, binds a port and starts the
 * accepting thread. That thread gives each connection its own thread, which does the handshake and
 * then passes a TlsConnection to the callback. Requests read there go into a list guarded by a
 * mutex. The destructor stops accepting first and then waits for every callback to return.
 */
#include "tls_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <stdexcept>

namespace vellicor::testing_support {

namespace {

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test TLS set-up failed: ") + what);
}

std::string pem_of(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // The pointer refers to memory owned by the BIO, so the text is copied out before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(size));
    BIO_free(bio);
    return text;
}

std::string pem_of(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    // With no cipher given, the key is written unencrypted and can be read back without a
    // passphrase.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(size));
    BIO_free(bio);
    return text;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    // Values such as "hash" and "keyid" are computed from the certificates in this context, so the
    // subject's public key must be set before its extensions are added.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A null issuer makes a self-signed CA; otherwise the result is a server certificate signed with
// issuer_key. The caller owns the returned certificate.
X509* make_certificate(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuer_key, long serial) {
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Starting an hour in the past makes the certificate valid at once, even if clocks differ
    // slightly.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : subject);
    X509* signer = issuer ? issuer : cert;
    if (!issuer) {
        add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The server certificate's "keyid" is taken from this identifier, so the CA must carry it
        // before it can act as issuer.
        add_extension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        add_extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(cert, signer, NID_key_usage, "critical,digitalSignature");
        add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
        add_extension(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        add_extension(cert, signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers all the fields and extensions above.
    // X509_sign returns the signature's size, hence the test for more than zero.
    require(X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256()) > 0, "sign");
    return cert;
}

}  // namespace

TestCertificates make_test_certificates() {
    EVP_PKEY* ca_key = EVP_EC_gen("P-256");
    EVP_PKEY* server_key = EVP_EC_gen("P-256");
    require(ca_key && server_key, "keys");
    X509* ca = make_certificate(ca_key, "Vellicor test CA", nullptr, nullptr, 1);
    X509* server = make_certificate(server_key, "localhost", ca, ca_key, 2);
    TestCertificates made{pem_of(ca), pem_of(server), pem_of(server_key)};
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(server_key);
    EVP_PKEY_free(ca_key);
    return made;
}

// Keeps OpenSSL types out of the header. Being a member, it is released after the destructor's
// body has joined the threads that use the context.
struct TlsTestServer::Tls {
    SSL_CTX* context = nullptr;
    ~Tls() {
        if (context) SSL_CTX_free(context);
    }
};

TlsTestServer::TlsTestServer(Answer answer) : tls_(std::make_unique<Tls>()), answer_(std::move(answer)) {
    const TestCertificates certificates = make_test_certificates();
    ca_pem_ = certificates.ca_pem;

    tls_->context = SSL_CTX_new(TLS_server_method());
    require(tls_->context != nullptr, "context");
    BIO* cert_bio = BIO_new_mem_buf(certificates.server_pem.data(), static_cast<int>(certificates.server_pem.size()));
    X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
    BIO_free(cert_bio);
    BIO* key_bio = BIO_new_mem_buf(certificates.server_key_pem.data(), static_cast<int>(certificates.server_key_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
    BIO_free(key_bio);
    require(SSL_CTX_use_certificate(tls_->context, cert) == 1, "certificate");
    require(SSL_CTX_use_PrivateKey(tls_->context, key) == 1, "key");
    // The context holds its own references to the certificate and key, so these can be dropped.
    X509_free(cert);
    EVP_PKEY_free(key);

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    require(listener_ >= 0, "socket");
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays zero, so the system picks a free one and getsockname reports which; tests can
    // then run side by side.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    require(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
    require(::listen(listener_, 64) == 0, "listen");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses the listener and the TLS context straight away.
    acceptor_ = std::thread([this] { accept_loop(); });
}

TlsTestServer::~TlsTestServer() {
    // Must be set before the listener is shut down: accept then fails, and the loop returns only
    // if it sees this flag.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // Only the acceptor adds to threads_, so once it is joined the vector can be walked without a
    // lock.
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
}

std::vector<std::string> TlsTestServer::requests() const {
    // Connection threads may be recording meanwhile, so the caller gets a copy made under the
    // lock.
    std::lock_guard lock(mutex_);
    return requests_;
}

void TlsTestServer::record(std::string request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

void TlsTestServer::accept_loop() {
    for (;;) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (stopping_) return;
            continue;
        }
        ++connections_;
        threads_.emplace_back([this, client] {
            SSL* ssl = SSL_new(tls_->context);
            SSL_set_fd(ssl, client);
            if (SSL_accept(ssl) == 1) {
                TlsConnection connection(*this, ssl);
                // Connections can run this same callback at once, so any state it captures needs
                // its own locking. A failed handshake skips it.
                answer_(connection);
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(client);
        });
    }
}

// Reads until the head and the announced body are in. For "POST / HTTP/1.1" with "Content-Length:
// 5" as its only header, the blank line is found at 34, head_end is 38 and reading stops once 43
// bytes have arrived. If the peer closes early, whatever came is still recorded and returned.
std::string TlsConnection::read_request() {
    auto* ssl = static_cast<SSL*>(ssl_);
    std::string bytes;
    char buffer[16384];
    size_t head_end = std::string::npos;
    size_t wanted = 0;
    for (;;) {
        if (head_end != std::string::npos && bytes.size() >= head_end + wanted) break;
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
        if (head_end == std::string::npos) {
            const size_t blank = bytes.find("\r\n\r\n");
            if (blank == std::string::npos) continue;
            head_end = blank + 4;
            std::string head = bytes.substr(0, head_end);
            // Header names are case-insensitive; only this copy is lowered, so the returned bytes
            // keep their case.
            for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const size_t at = head.find("\r\ncontent-length:");
            // 17 is the length of the searched text including its CR LF, and stoul skips the space
            // before the digits. Without the header, wanted stays 0 and the request ends at its
            // head.
            if (at != std::string::npos) wanted = std::stoul(head.substr(at + 17));
        }
    }
    server_.record(bytes);
    return bytes;
}

bool TlsConnection::write(std::string_view bytes) {
    auto* ssl = static_cast<SSL*>(ssl_);
    while (!bytes.empty()) {
        // SSL_write takes an int, so the size is capped at 1 MiB per call before the cast.
        const int chunk = static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20));
        const int wrote = SSL_write(ssl, bytes.data(), chunk);
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

void TlsConnection::stall(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Checking the flag between short sleeps lets the destructor join this thread without waiting
    // out a long stall.
    while (!server_.stopping() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace vellicor::testing_support
