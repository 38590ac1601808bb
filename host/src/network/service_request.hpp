// One HTTPS exchange with one of the two services: checks, request, reply.
#pragma once

#include <optional>
#include <string>

#include "main/result.hpp"
#include "network/service_config.hpp"

namespace vellicor {

struct ServiceRequest {
    std::string service;  // "login" or "telemetry"
    std::string path;     // "/api/..."
    std::string method;   // GET, POST, PUT, DELETE
    std::optional<std::string> body;
    std::optional<std::string> token;
};

struct ServiceResponse {
    long status = 0;
    std::string body;  // valid UTF-8
    std::optional<std::string> retry_after;
};

// Sets up the HTTPS library, with no TLS key log whatever the environment
// says; call once before any thread is started. Later calls do nothing.
void init_network();

// Checks the request, then makes one request with a fresh client and reads
// the reply. Fails with one of the service codes alone.
Result<ServiceResponse> perform_service_request(const ServiceConfig& config, const ServiceRequest& request);

}  // namespace vellicor
