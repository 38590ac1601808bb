// The script placed into the page before its own scripts run: `hostBridge`.
#pragma once

namespace vellicor::platform {

extern const char* const kBridgeScript;

// The content type of a project file's reply ({"path":…}, a line feed, the
// file's bytes), which the bridge hands the page as {contents, path}.
inline constexpr const char* kProjectFileReplyType = "application/vnd.vellicor.project-file";

// The content type of a service's reply ({"retryAfter":…,"status":…}, a line
// feed, the reply's text), which the bridge hands the page as {body,
// retryAfter, status}.
inline constexpr const char* kServiceReplyType = "application/vnd.vellicor.service-reply";

}  // namespace vellicor::platform
