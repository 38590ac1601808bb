// The script placed into the page before its own scripts run: `hostBridge`.
#pragma once

namespace vellicor::platform {

extern const char* const kBridgeScript;

}  // namespace vellicor::platform
