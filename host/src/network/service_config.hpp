// Where the two services are and how they are reached. The editor always uses
// production_service_config(); tests hand perform_service_request a
// configuration of their own.
#pragma once

#include <string>

namespace vellicor {

struct ServiceConfig {
    std::string account_origin;    // "https://host" or "https://host:port", no trailing slash
    std::string telemetry_origin;
    long account_timeout_ms = 45'000;
    long telemetry_timeout_ms = 5'000;
    // Trusted roots: empty both = the system's CA bundle.
    std::string ca_file;  // a PEM file
    std::string ca_pem;   // PEM text in memory
    // Whether the usual proxy variables of the environment apply.
    bool proxy_from_environment = true;
};

// The origins compiled into this build, the system's roots, the fixed
// time-outs.
ServiceConfig production_service_config();

}  // namespace vellicor
