// The script placed into the page before its own scripts run: `hostBridge`.
#pragma once

namespace vellicor::platform {

extern const char* const kBridgeScript;

// The content type of a project file's reply ({"path":…}, a line feed, the
// file's bytes), which the bridge hands the page as {contents, path}.
inline constexpr const char* kProjectFileReplyType = "application/vnd.vellicor.project-file";

}  // namespace vellicor::platform
