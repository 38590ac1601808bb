// The desktop telemetry queue on disk: one compact JSON file per event, named
// by its event id plus ".json", in "telemetry/desktop/events" under the
// application's local data folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "main/result.hpp"

namespace vellicor {

using json = nlohmann::json;

inline constexpr const char* kInvalidTelemetryEvent = "Invalid desktop telemetry event";

// Exactly 36 bytes, each "-", a digit or a lower-case "a" to "f".
bool is_event_id(std::string_view text);

// The queue folder: the local data folder's events path, or, when
// $LOCALAPPDATA holds an absolute path, the same path under
// $LOCALAPPDATA/com.vellicor.editor. Fails when the local data folder cannot
// be determined, even with $LOCALAPPDATA set.
Result<std::string> telemetry_events_dir();

// Stores the event (an object with source "desktop" and a valid event_id) as
// the file of its id, replacing an older one; written whole or not at all.
Status put_event(const std::string& folder, const json& event);

// The stored events as a compact JSON array, in the system's listing order.
// Files that are not regular, not named by a valid id, not one JSON object
// of source "desktop" with that id, are skipped and left alone; temporary
// files that killed writers left behind are removed (remove_stale_temp).
Result<std::string> list_events(const std::string& folder);

// Deletes the file of each valid id; invalid ids and missing files are
// skipped; the first other failure stops the removal.
Status remove_events(const std::string& folder, const std::vector<std::string>& ids);

}  // namespace vellicor
