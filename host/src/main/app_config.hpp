// The compiled-in configuration of the program and the context handed to the
// desktop shell at start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "asset_table.hpp"
#include "permissions.hpp"

namespace vellicor {

struct WindowSettings {
    std::string label = "main";
    std::string page = "index.html";
    std::string title = "Vellicor";
    int width = 1440;
    int height = 900;
    int min_width = 480;
    int min_height = 440;
    bool resizable = true;
    bool decorations = true;
    bool drag_and_drop_by_shell = false;  // drags reach the page
    bool zoom_hotkeys = false;
    bool private_browsing = false;
    bool developer_tools = false;
};

struct SemanticVersion {
    int major = 0, minor = 0, patch = 0;
};

// The application identifier: names the application's local data folder.
inline constexpr std::string_view kAppIdentifier = "com.vellicor.editor";

struct AppConfiguration {
    std::string product_name = "Vellicor";
    std::string version = "0.1.0";
    std::string identifier = std::string(kAppIdentifier);
    WindowSettings window;
    std::string content_security_policy;
    std::string development_policy;
    std::string development_server = "http://localhost:1420";
    Capability capability;
    std::vector<std::string> bundle_icons;
};

struct PackageInfo {
    std::string name = "Vellicor";
    SemanticVersion version;
    std::string authors;
    std::string description = "A visual node editor";
    std::string package_name = "vellicor";
};

struct AppContext {
    AppConfiguration config;
    PackageInfo package;
    const AssetTable* assets = nullptr;
    PermissionTables permissions;
};

// The policy sent with every page; the served form adds the script hashes.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self' ipc: http: https:; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: http: https:";

// The application's own origin and its command channel.
inline constexpr std::string_view kAppOrigin = "vellicor://localhost";
inline constexpr std::string_view kCommandScheme = "ipc";

// Builds the context from constants and the embedded files. Throws only on a
// build defect (a constant that does not parse).
AppContext build_app_context(const AssetTable& assets);

}  // namespace vellicor
