// The desktop shell on GTK 3 and WebKitGTK: one window, one web view, the
// application's own scheme for the embedded files, the "ipc" scheme for the
// page's commands, and the event loop. Every GTK, WebKit and GObject call
// happens on the main thread; replies from worker threads come back through
// the main loop.

#include "platform/shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "bridge_script.hpp"
#include "main/body_parts.hpp"
#include "main/dispatch.hpp"
#include "main/shell_commands.hpp"
#include "main/url_text.hpp"
#include "platform/graphics.hpp"
#include "platform/gtk/native_dialogs.hpp"
#include "platform/gtk/open_times.hpp"
#include "platform/gtk/whole_repaint.hpp"
#include "platform/process.hpp"
#include "platform/reply_stream.hpp"

namespace vellicor::platform {

namespace {

constexpr const char* kAppScheme = "vellicor";
constexpr const char* kAppPageUri = "vellicor://localhost/index.html";
constexpr const char* kAppUriPrefix = "vellicor://localhost/";
constexpr const char* kIpcUriPrefix = "ipc://localhost/";
constexpr const char* kClosingPageUri = "vellicor://localhost/closing";
// The web view paints on the processor rather than through OpenGL when this is "1".
constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

struct Shell {
    const AppContext* context = nullptr;
    GtkDialogs* dialogs = nullptr;
    ShellHooks hooks;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool closing = false;    // the user asked to close the window
    bool unloading = false;  // the page agreed; its document is being unloaded
};

Shell g_shell;

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// ---- Responses -----------------------------------------------------------

// `head`, when not empty, goes out before `body`: the two are read in turn
// by the stream rather than joined into a third string.
void finish(WebKitURISchemeRequest* request, int status, const char* reason, std::string body, const char* content_type,
            const char* content_security_policy = nullptr, std::string head = {}) {
    // The stream owns the body: a reply of many megabytes is not copied again.
    // Once WebKit has read it all, a project file's release is noted as the
    // open's "reply-drained".
    const gsize length = head.size() + body.size();
    const bool noted = open_times_enabled() && std::strcmp(content_type, kProjectFileReplyType) == 0;
    GInputStream* stream = new_reply_stream(std::move(head), std::move(body),
                                            noted ? [] { note_open_time("reply-drained"); } : std::function<void()>{});
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    webkit_uri_scheme_response_set_status(response, status, reason);
    webkit_uri_scheme_response_set_content_type(response, content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type);
    // The page's bridge reads a binary reply straight into a buffer of this size.
    if (status != 204) soup_message_headers_set_content_length(headers, static_cast<goffset>(length));
    if (starts_with(webkit_uri_scheme_request_get_uri(request), kIpcUriPrefix)) {
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
        soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
        soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Content-Type");
        soup_message_headers_append(headers, "Cache-Control", "no-store");
    }
    if (content_security_policy) soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    // Noted before the hand-over: once it is made, the page may have the
    // answer before this call returns.
    if (noted) note_open_time("reply-handed");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void finish_outcome(WebKitURISchemeRequest* request, CommandOutcome outcome) {
    if (outcome.ok()) {
        CommandReply& reply = outcome.value();
        const char* type = reply.project_file    ? kProjectFileReplyType
                           : reply.service_reply ? kServiceReplyType
                           : reply.binary        ? "application/octet-stream"
                                                 : "application/json; charset=utf-8";
        finish(request, 200, "OK", std::move(reply.body), type, nullptr, std::move(reply.head));
    } else {
        finish(request, 400, "Bad Request", outcome.error(), "text/plain; charset=utf-8");
    }
}

// An answer with nothing in it: a preflight, a size check passed, a part kept
// or an upload given up.
void finish_empty(WebKitURISchemeRequest* request) { finish(request, 204, "No Content", "", "text/plain"); }

// A body past the command's bound of `limit` bytes.
void finish_too_large(WebKitURISchemeRequest* request, const std::string& name, size_t limit) {
    finish(request, 413, "Payload Too Large", body_too_large(to_valid_utf8(name), limit), "text/plain; charset=utf-8");
}

// A command request whose query the host does not take.
constexpr const char* kInvalidRequest = "命令请求无效。";

// A reply produced on any thread, delivered on the main thread.
struct PendingReply {
    WebKitURISchemeRequest* request;
    CommandOutcome outcome;
};

ReplyHandle reply_handle_for(WebKitURISchemeRequest* request) {
    g_object_ref(request);
    return ReplyHandle([request](CommandOutcome outcome) {
        if (outcome.ok() && outcome.value().project_file) note_open_time("reply-ready");
        auto* pending = new PendingReply{request, std::move(outcome)};
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* p = static_cast<PendingReply*>(data);
                finish_outcome(p->request, std::move(p->outcome));
                return G_SOURCE_REMOVE;
            },
            pending,
            [](gpointer data) {
                auto* p = static_cast<PendingReply*>(data);
                g_object_unref(p->request);
                delete p;
            });
    });
}

// ---- The application's own files -----------------------------------------

void serve_app_request(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = serve_asset(*g_shell.context->assets, path ? path : "/", g_shell.context->config.content_security_policy);
    if (!served) {
        finish(request, 500, "Internal Server Error", served.error(), "text/plain; charset=utf-8");
        return;
    }
    finish(request, 200, "OK", std::move(served->bytes), served->mime_type.c_str(),
           served->content_security_policy ? served->content_security_policy->c_str() : nullptr);
}

// ---- Commands ------------------------------------------------------------

// The page in the window must be the application's own, and so must the
// request's origin.
bool from_app_page(WebKitURISchemeRequest* request) {
    const char* view_uri = g_shell.view ? webkit_web_view_get_uri(g_shell.view) : nullptr;
    if (!view_uri || !starts_with(view_uri, kAppUriPrefix)) return false;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    return origin && std::string_view(origin) == kAppOrigin;
}

void run_shell_command(const std::string& body, ReplyHandle reply) {
    // The full-screen switch is the one shell command that gets this far.
    auto on = read_fullscreen_args(body, g_shell.context->config.window.label);
    if (!on) {
        reply.send(on.failure());
        return;
    }
    if (*on)
        gtk_window_fullscreen(GTK_WINDOW(g_shell.window));
    else
        gtk_window_unfullscreen(GTK_WINDOW(g_shell.window));
    reply.send(CommandReply::null());
}

// A command whose body is still being read from the web view.
struct CommandRequest {
    WebKitURISchemeRequest* request;
    std::string name;
    bool raw_body;
    GInputStream* body;
    size_t limit;  // the most bytes the command takes
    std::string data;
    std::unique_ptr<char[]> step;  // what one read brings in
    size_t step_size;
    std::optional<BodyPartQuery> part;  // the body is one part of a larger one
};

// The parts of a large body that the page is sending (see body_parts.hpp).
BodyParts g_body_parts;

// The most that one read brings in: a project's text can be tens of megabytes.
constexpr size_t kBodyStep = 4 << 20;
// Spare room past the end of a body joined from parts: a JSON reader may read
// that far ahead, and reads a project text in place when it is there.
constexpr size_t kBodyPadding = 64;

void dispatch_request(WebKitURISchemeRequest* request, std::string name, std::string body, bool raw_body) {
    ReplyHandle reply = reply_handle_for(request);
    if (is_shell_command(name)) {
        run_shell_command(body, reply);
        return;
    }
    Invocation invocation{name, std::move(body), raw_body};
    if (!g_shell.hooks.dispatch(std::move(invocation), reply)) reply.send(fail(command_not_found(to_valid_utf8(name))));
}

// A part's body has come: it is kept, or, with the last piece, the command
// runs on the whole body.
void take_body_part(WebKitURISchemeRequest* request, std::string name, std::string data, const BodyPartQuery& part,
                    size_t limit) {
    auto refuse = [&](BodyPartsFault fault) {
        if (fault == BodyPartsFault::TooLarge)
            finish_too_large(request, name, limit);
        else
            finish_outcome(request, fail(kInvalidRequest));
    };
    if (part.kind == BodyPartQuery::Kind::Part) {
        auto kept = g_body_parts.add(name, part.upload, part.number, std::move(data), limit);
        if (!kept) return refuse(kept.failure());
        finish_empty(request);
        return;
    }
    auto whole = g_body_parts.finish(name, part.upload, part.number, data, limit, kBodyPadding);
    if (!whole) return refuse(whole.failure());
    dispatch_request(request, std::move(name), std::move(whole).value(), true);
}

void read_body_chunk(CommandRequest* pending);

void end_body_reading(CommandRequest* pending) {
    g_input_stream_close(pending->body, nullptr, nullptr);
    g_object_unref(pending->body);
    g_object_unref(pending->request);
    delete pending;
}

void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<CommandRequest*>(data);
    GError* error = nullptr;
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    if (count > 0) {
        if (static_cast<size_t>(count) > pending->limit - pending->data.size()) {
            // The rest is never read: a body past the bound is refused whole.
            finish_too_large(pending->request, pending->name, pending->limit);
            end_body_reading(pending);
            return;
        }
        pending->data.append(pending->step.get(), static_cast<size_t>(count));
        read_body_chunk(pending);
        return;
    }
    if (error) {
        finish(pending->request, 400, "Bad Request", std::string("the command's body could not be read: ") + error->message,
               "text/plain; charset=utf-8");
        g_error_free(error);
    } else if (pending->part) {
        take_body_part(pending->request, std::move(pending->name), std::move(pending->data), *pending->part, pending->limit);
    } else {
        dispatch_request(pending->request, std::move(pending->name), std::move(pending->data), pending->raw_body);
    }
    end_body_reading(pending);
}

// Reads the body step by step, never asking for more than one byte past the
// command's bound: that byte shows that the body is too large.
void read_body_chunk(CommandRequest* pending) {
    const size_t wanted = std::min(pending->step_size, pending->limit - pending->data.size() + 1);
    g_input_stream_read_async(pending->body, pending->step.get(), wanted, G_PRIORITY_DEFAULT, nullptr, on_body_chunk, pending);
}

void serve_command_request(WebKitURISchemeRequest* request, gpointer) {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method && std::string_view(method) == "OPTIONS") {
        finish_empty(request);
        return;
    }
    if (!from_app_page(request)) {
        finish(request, 403, "Forbidden", "the command was refused: it did not come from the application's page",
               "text/plain; charset=utf-8");
        return;
    }
    if (!method || std::string_view(method) != "POST" || !starts_with(uri, kIpcUriPrefix)) {
        finish(request, 405, "Method Not Allowed", "commands are sent as POST requests", "text/plain; charset=utf-8");
        return;
    }
    std::string encoded = uri.substr(std::string_view(kIpcUriPrefix).size());
    if (auto cut = encoded.find('#'); cut != std::string::npos) encoded.resize(cut);
    std::optional<std::string> query;
    if (auto cut = encoded.find('?'); cut != std::string::npos) {
        query = encoded.substr(cut + 1);
        encoded.resize(cut);
    }
    std::string name = percent_decode_bytes(encoded);

    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* type = headers ? soup_message_headers_get_content_type(headers, nullptr) : nullptr;
    const bool raw_body = type && std::string_view(type) == "application/octet-stream";

    // Unknown and refused commands are answered before any of the body is read.
    size_t limit;
    if (is_shell_command(name)) {
        if (auto admitted = admit_shell_command(g_shell.context->permissions, name, g_shell.context->config.window.label);
            !admitted) {
            finish_outcome(request, admitted.failure());
            return;
        }
        limit = kShellCommandBodyLimit;
    } else {
        auto known = g_shell.hooks.body_limit(name);
        if (!known) {
            finish_outcome(request, fail(command_not_found(to_valid_utf8(name))));
            return;
        }
        limit = *known;
    }

    // A body in parts: a part or the last piece (read below), or the page
    // giving one up. Only bytes come in parts, and never for the shell's own
    // commands.
    std::optional<BodyPartQuery> part;
    if (query && (part = body_part_query(*query))) {
        if ((!raw_body && part->kind != BodyPartQuery::Kind::Drop) || is_shell_command(name)) {
            finish_outcome(request, fail(kInvalidRequest));
            return;
        }
        if (part->kind == BodyPartQuery::Kind::Drop) {
            g_body_parts.drop(part->upload);
            finish_empty(request);
            return;
        }
        query.reset();
    }

    // A size check: the page announces a large body before it sends it, so
    // that a body past the bound never travels to the host at all.
    if (query) {
        auto length = announced_body_length(*query);
        if (!length)
            finish_outcome(request, fail(kInvalidRequest));
        else if (*length > limit)
            finish_too_large(request, name, limit);
        else
            finish_empty(request);
        return;
    }

    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (!body) {
        if (part)
            take_body_part(request, std::move(name), "", *part, limit);
        else
            dispatch_request(request, std::move(name), raw_body ? "" : "{}", raw_body);
        return;
    }
    g_object_ref(request);
    const size_t step = std::min(kBodyStep, limit + 1);
    read_body_chunk(new CommandRequest{request, std::move(name), raw_body, body, limit, {},
                                       std::unique_ptr<char[]>(new char[step]), step, std::move(part)});
}

// ---- Web view policy -----------------------------------------------------

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* target = webkit_navigation_action_get_request(action);
        const char* uri = target ? webkit_uri_request_get_uri(target) : nullptr;
        // The window shows the application's own page and nothing else: a
        // dropped file or a followed link must not replace it.
        if (!uri || !starts_with(uri, kAppUriPrefix)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM ||
        webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    return TRUE;  // no alert or confirm boxes
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

// ---- Window lifecycle ----------------------------------------------------

gboolean force_destroy(gpointer) {
    if (g_shell.window) gtk_widget_destroy(g_shell.window);
    return G_SOURCE_REMOVE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer) {
    // Nothing asks: the page gets its "pagehide" (it keeps its draft there),
    // then the window goes. A page that does not finish in time is not waited for.
    if (!g_shell.closing) {
        g_shell.closing = true;
        webkit_web_view_try_close(g_shell.view);
        g_timeout_add(1500, force_destroy, nullptr);
    }
    return TRUE;
}

gboolean on_stop_signal(gpointer) {
    // A request to end (SIGTERM, SIGINT, SIGHUP) closes the window as its close
    // button does, so that the page keeps its draft and the exit work runs.
    if (g_shell.window) on_delete_event(g_shell.window, nullptr, nullptr);
    else gtk_main_quit();
    return G_SOURCE_CONTINUE;
}

void on_view_close(WebKitWebView* view, gpointer) {
    // Unload the document the way a navigation does, so that its "pagehide"
    // work (storage writes) is done before the web view is torn down.
    if (g_shell.unloading) return;
    g_shell.unloading = true;
    webkit_web_view_load_html(view, "<!doctype html><title>Vellicor</title>", kClosingPageUri);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (g_shell.unloading && event == WEBKIT_LOAD_FINISHED && g_shell.window) gtk_widget_destroy(g_shell.window);
}

void on_window_destroy(GtkWidget*, gpointer) {
    g_shell.window = nullptr;
    g_shell.dialogs->set_parent(nullptr);
    gtk_main_quit();
}

std::string app_folder(const gchar* base, const AppContext& context) {
    gchar* path = g_build_filename(base, context.config.identifier.c_str(), "webview", nullptr);
    std::string folder(path);
    g_free(path);
    return folder;
}

void set_window_icon(const AppContext& context) {
    auto icon = context.assets->lookup("/vellicor.png");
    if (!icon) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon->data()), icon->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_default_icon(pixbuf);
    }
    g_object_unref(loader);
}

bool create_window(const AppContext& context) {
    const WindowSettings& settings = context.config.window;

    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", app_folder(g_get_user_data_dir(), context).c_str(), "base-cache-directory",
        app_folder(g_get_user_cache_dir(), context).c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    if (!web_context) return false;

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    for (const char* scheme : {kAppScheme, "ipc"}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(web_context, kAppScheme, serve_app_request, nullptr, nullptr);
    webkit_web_context_register_uri_scheme(web_context, "ipc", serve_command_request, nullptr, nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const char* allow[] = {"vellicor://localhost/*", nullptr};
    WebKitUserScript* bridge = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    if (open_times_enabled()) {
        WebKitUserScript* times = webkit_user_script_new(kOpenTimesScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
        webkit_user_content_manager_add_script(content, times);
        webkit_user_script_unref(times);
    }

    WebKitSettings* web_settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(web_settings, settings.developer_tools);
    webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);
    webkit_settings_set_enable_javascript(web_settings, TRUE);
    webkit_settings_set_enable_write_console_messages_to_stdout(
        web_settings, g_shell.hooks.page_console_to_stdout || open_times_enabled());
    // WebKit draws a large canvas through OpenGL whatever paints the page.
    // Where OpenGL draws in software that drawing is far slower than the
    // processor's own, and the first picture on a canvas waits for the
    // software rasterizer to compile its shaders (over half a second), so
    // canvases are drawn on the processor there.
    if (opengl_is_software()) webkit_settings_set_enable_2d_canvas_acceleration(web_settings, FALSE);

    g_shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                                content, "settings", web_settings, nullptr));
    g_object_unref(web_settings);
    g_object_unref(content);
    g_object_unref(web_context);
    if (!g_shell.view) return false;

    g_signal_connect(g_shell.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(g_shell.view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(g_shell.view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
    g_signal_connect(g_shell.view, "print", G_CALLBACK(on_print), nullptr);
    g_signal_connect(g_shell.view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    g_signal_connect(g_shell.view, "close", G_CALLBACK(on_view_close), nullptr);
    g_signal_connect(g_shell.view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    paint_partial_repaints_whole(GTK_WIDGET(g_shell.view));

    set_window_icon(context);
    g_shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(g_shell.window);
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_default_size(window, settings.width, settings.height);
    gtk_window_set_resizable(window, settings.resizable);
    gtk_window_set_decorated(window, settings.decorations);
    GdkGeometry hints{};
    hints.min_width = settings.min_width;
    hints.min_height = settings.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(g_shell.view));
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), nullptr);

    g_shell.dialogs->set_parent(window);
    webkit_web_view_load_uri(g_shell.view, kAppPageUri);
    gtk_widget_show_all(g_shell.window);
    gtk_widget_grab_focus(GTK_WIDGET(g_shell.view));
    return true;
}

}  // namespace

std::unique_ptr<NativeDialogs> make_native_dialogs() { return std::make_unique<GtkDialogs>(); }

Status init_toolkit(int& argc, char**& argv) {
    // The web view paints the page through OpenGL unless told otherwise. Where
    // OpenGL draws in software that is several times slower than the web
    // view's own painting on the processor, so it paints on the processor
    // there, unless the user has chosen. Its processes, started later, inherit
    // the choice.
    if (g_getenv(kCpuPaintingVariable) == nullptr && opengl_is_software()) g_setenv(kCpuPaintingVariable, "1", FALSE);
    if (!gtk_init_check(&argc, &argv)) return fail("cannot open display");
    return done();
}

void run_shell(const AppContext& context, NativeDialogs& dialogs, ShellHooks hooks) {
    g_shell.context = &context;
    g_shell.dialogs = static_cast<GtkDialogs*>(&dialogs);
    g_shell.hooks = std::move(hooks);
    if (!create_window(context)) {
        std::fprintf(stderr, "failed to set up the window: the web view could not be created\n");
        exit_process(101);
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_stop_signal, nullptr);
    gtk_main();
    // A moment for the web view's processes to store what the page wrote last:
    // WebKit gathers local storage writes and commits them about half a second
    // after the first one, so the page's last write on closing needs that long.
    const gint64 until = g_get_monotonic_time() + 750000;
    while (g_get_monotonic_time() < until) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(10000);
    }
    if (g_shell.hooks.on_exit) g_shell.hooks.on_exit();
    exit_process(0);
}

}  // namespace vellicor::platform
