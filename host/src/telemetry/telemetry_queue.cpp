#include "telemetry/telemetry_queue.hpp"

#include "main/app_config.hpp"
#include "main/app_folders.hpp"
#include "main/json_text.hpp"
#include "main/path_text.hpp"
#include "main/project_files.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"

namespace vellicor {

namespace {

constexpr std::string_view kExtension = ".json";
constexpr int kTempNameAttempts = 1000;

bool is_desktop_event(const json& value) {
    if (!value.is_object()) return false;
    auto source = value.find("source");
    if (source == value.end() || !source->is_string() || source->get_ref<const std::string&>() != "desktop")
        return false;
    auto id = value.find("event_id");
    return id != value.end() && id->is_string() && is_event_id(id->get_ref<const std::string&>());
}

// The id that names a queue file, or an empty view for any other name.
std::string_view id_of_file_name(std::string_view name) {
    if (name.size() <= kExtension.size() || name.substr(name.size() - kExtension.size()) != kExtension) return {};
    std::string_view id = name.substr(0, name.size() - kExtension.size());
    return is_event_id(id) ? id : std::string_view{};
}

Status write_new_temp(const std::string& folder, const std::string& bytes, std::string& temp) {
    platform::File file;
    for (int attempt = 1;; ++attempt) {
        if (attempt > kTempNameAttempts) return fail("too many temporary files exist in " + folder);
        temp = join_path(folder, random_temp_name(attempt));
        auto created = platform::create_new_file(temp);
        if (created) {
            file = std::move(created).value();
            break;
        }
        if (!created.error().already_exists()) return fail(created.error().text());
    }
    auto written = platform::write_all(file, bytes);
    if (written) written = platform::sync(file);
    if (!written) {
        file.close();
        (void)platform::remove_file(temp);
        return fail(written.error().text());
    }
    return done();
}

}  // namespace

bool is_event_id(std::string_view text) {
    if (text.size() != 36) return false;
    for (char c : text)
        if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

Result<std::string> telemetry_events_dir() {
    auto base = app_local_data_folder();
    if (!base) return fail("unknown path");
    if (auto override_base = platform::environment_variable("LOCALAPPDATA");
        override_base && !override_base->empty() && override_base->front() == '/')
        base = join_path(*override_base, kAppIdentifier);
    return join_path(join_path(join_path(*base, "telemetry"), "desktop"), "events");
}

Status put_event(const std::string& folder, const json& event) {
    if (!is_desktop_event(event)) return fail(kInvalidTelemetryEvent);
    if (auto made = platform::create_directories(folder); !made) return fail(made.error().text());

    // nlohmann keeps object members sorted by key: the dump is compact with
    // ascending keys at every level.
    const std::string bytes = event.dump(-1, ' ', false, json::error_handler_t::strict);
    std::string temp;
    if (auto written = write_new_temp(folder, bytes, temp); !written) return written;
    const std::string target = join_path(folder, event["event_id"].get<std::string>() + std::string(kExtension));
    if (auto renamed = platform::rename_replacing(temp, target); !renamed) {
        (void)platform::remove_file(temp);
        return fail(renamed.error().text());
    }
    return done();
}

Result<std::string> list_events(const std::string& folder_path) {
    auto folder = platform::open_folder(folder_path);
    if (!folder) {
        if (folder.error().not_found()) return std::string("[]");
        return fail(folder.error().text());
    }
    auto entries = platform::list_directory(*folder);
    if (!entries) return fail(entries.error().text());

    json events = json::array();
    std::string text;
    for (const auto& entry : *entries) {
        // What killed writers left behind goes once it is old enough.
        remove_stale_temp(*folder, entry);
        if (entry.kind == platform::EntryKind::Directory || entry.kind == platform::EntryKind::Symlink) continue;
        if (!is_utf8(entry.name)) continue;
        const std::string_view id = id_of_file_name(entry.name);
        if (id.empty()) continue;
        // Opened without following a link and without blocking; anything but
        // a regular file (a pipe, a socket, a device) is refused after open.
        if (!platform::read_regular_file_at(*folder, entry.name, text)) continue;
        auto value = parse_json_text(text, BomPolicy::Reject);
        if (!value || !is_desktop_event(*value) || (*value)["event_id"].get_ref<const std::string&>() != id) continue;
        events.push_back(std::move(*value));
    }
    return events.dump(-1, ' ', false, json::error_handler_t::strict);
}

Status remove_events(const std::string& folder, const std::vector<std::string>& ids) {
    for (const auto& id : ids) {
        if (!is_event_id(id)) continue;
        auto removed = platform::remove_file(join_path(folder, id + std::string(kExtension)));
        if (!removed && !removed.error().not_found()) return fail(removed.error().text());
    }
    return done();
}

}  // namespace vellicor
