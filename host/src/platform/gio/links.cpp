/*
 * Puts the desktop's link handling, URI parsing and content types behind plain C++ types, using
 * GIO. Strings and objects that GLib hands over are copied and then released here, so callers
 * never own GLib memory. GLib errors become failure texts, with a fixed sentence when no error was
 * set.
 */
#include "platform/links.hpp"

#include <gio/gio.h>

namespace vellicor::platform {

namespace {

// Takes ownership of a GLib string: copies it, frees it, and turns null into nullopt, which keeps
// an absent URI part distinct from an empty one.
std::optional<std::string> take(gchar* text) {
    if (!text) return std::nullopt;
    std::string copy(text);
    g_free(text);
    return copy;
}

class GioLinkLauncher final : public LinkLauncher {
public:
    Status open(const std::string& uri) override {
        GError* error = nullptr;
        // Spawns the handler (or asks a running one over D-Bus) and returns.
        if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return done();
        // The message belongs to the error, so it is copied before g_clear_error frees it.
        std::string message = error ? error->message : "no program is associated with the link";
        g_clear_error(&error);
        return fail(message);
    }
};

}  // namespace

std::optional<UriParts> split_uri(const std::string& text) {
    gchar* scheme = nullptr;
    gchar* userinfo = nullptr;
    gchar* host = nullptr;
    gint port = -1;
    gchar* path = nullptr;
    gchar* query = nullptr;
    gchar* fragment = nullptr;
    // The two flags together keep percent escapes undecoded in the parts, the host included: "%2F"
    // in a path stays distinct from a real slash.
    if (!g_uri_split(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS), &scheme,
                     &userinfo, &host, &port, &path, &query, &fragment, nullptr))
        return std::nullopt;
    UriParts parts;
    auto owned_scheme = take(scheme);
    // A relative reference such as "a/b" splits without error but has no scheme; it is refused,
    // and the parts not yet taken are freed by hand.
    if (!owned_scheme) {
        g_free(userinfo), g_free(host), g_free(path), g_free(query), g_free(fragment);
        return std::nullopt;
    }
    parts.scheme = std::move(*owned_scheme);
    parts.userinfo = take(userinfo);
    parts.host = take(host);
    // Stays -1 when the text names no port.
    parts.port = port;
    parts.path = take(path).value_or("");
    parts.query = take(query);
    parts.fragment = take(fragment);
    return parts;
}

Result<std::string> file_uri_of(const std::string& absolute_path) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(absolute_path.c_str(), nullptr, &error);
    if (!uri) {
        std::string message = error ? error->message : "the path cannot be written as a file URL";
        g_clear_error(&error);
        return fail(message);
    }
    return *take(uri);
}

Result<std::string> content_type_of_file(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    // The attribute the launcher asks for: the name first, then the content
    // when the name leaves the type uncertain.
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr,
                                        &error);
    g_object_unref(file);
    if (!info) {
        std::string message = error ? error->message : "the file's type cannot be read";
        g_clear_error(&error);
        return fail(message);
    }
    const char* type = g_file_info_get_content_type(info);
    // The type string belongs to info, so it must be copied before info is released.
    std::optional<std::string> found = type ? std::optional<std::string>(type) : std::nullopt;
    g_object_unref(info);
    if (!found) return fail(std::string("the file's type cannot be read"));
    return *found;
}

bool content_type_is_a(std::string_view type, std::string_view supertype) {
    // The copies supply the terminating null that a string_view does not promise.
    return g_content_type_is_a(std::string(type).c_str(), std::string(supertype).c_str());
}

std::unique_ptr<LinkLauncher> make_default_link_launcher() { return std::make_unique<GioLinkLauncher>(); }

}  // namespace vellicor::platform
