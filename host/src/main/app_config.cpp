/*
 * Completes the default configuration with its policies and icons, checks the constants that must
 * have a set form, and assembles the context for the shell. A bad constant throws before the
 * permissions are resolved.
 */
#include "app_config.hpp"

#include <regex>
#include <stdexcept>

namespace vellicor {

namespace {

SemanticVersion parse_version(const std::string& text) {
    // Leading zeros and suffixes do not match: "0.1.0" gives {0, 1, 0}, while "01.2.3" and
    // "1.0.0-beta" throw.
    static const std::regex pattern(R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)$)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) throw std::runtime_error("version is not a semantic version");
    return SemanticVersion{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

void check_identifier(const std::string& identifier) {
    // Each colon must be followed by at least one character, so "core:default" passes and "core:"
    // throws.
    static const std::regex pattern(R"(^[a-z][a-z0-9-]*(:[a-z0-9-]+)*$)");
    if (!std::regex_match(identifier, pattern)) throw std::runtime_error("bad permission identifier " + identifier);
}

}  // namespace

AppContext build_app_context(const AssetTable& assets) {
    AppContext context;
    AppConfiguration& config = context.config;
    config.content_security_policy = std::string(kContentSecurityPolicy);
    config.development_policy =
        "default-src 'self'; script-src 'self' 'unsafe-inline'; connect-src 'self' ipc: http: https: "
        "ws://localhost:1420; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: http: https:";
    config.bundle_icons = {"icons/icon.png", "icons/icon.ico", "icons/icon.icns"};

    static const std::regex url(R"(^https?://[A-Za-z0-9.-]+(:\d+)?/?$)");
    if (!std::regex_match(config.development_server, url)) throw std::runtime_error("bad development server address");
    for (const auto& permission : config.capability.permissions) check_identifier(permission);

    context.package.name = config.product_name;
    context.package.version = parse_version(config.version);
    // Only the address is kept, so the table must outlive the context.
    context.assets = &assets;
    context.permissions = resolve_permissions(config.capability);
    return context;
}

}  // namespace vellicor
