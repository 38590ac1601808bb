#include "native_dialogs.hpp"

#include <cctype>
#include <future>
#include <memory>

#include "platform/gtk/open_times.hpp"

namespace vellicor::platform {

namespace {

// "*.vellicor" matched without regard to case: "*.[vV][eE]…".
std::string case_insensitive_glob(const std::string& extension) {
    std::string glob = "*.";
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            glob += '[';
            glob += static_cast<char>(std::tolower(c));
            glob += static_cast<char>(std::toupper(c));
            glob += ']';
        } else {
            glob += static_cast<char>(c);
        }
    }
    return glob;
}

struct DialogCall {
    const FileDialogRequest* request;
    GtkWindow* parent;
    std::promise<Result<std::optional<std::string>>> answer;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
    note_open_time(call->request->kind == FileDialogRequest::Kind::Open ? "dialog-answered" : "save-dialog-answered");
    if (response != GTK_RESPONSE_ACCEPT) {
        call->answer.set_value(std::optional<std::string>());
    } else if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
        call->answer.set_value(std::optional<std::string>(path));
        g_free(path);
    } else {
        call->answer.set_value(fail("the chosen file is not a local file"));
    }
    g_object_unref(dialog);
}

gboolean open_dialog(gpointer data) {
    auto* call = static_cast<DialogCall*>(data);
    const FileDialogRequest& request = *call->request;
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title.c_str(), call->parent, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
        nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (!request.extensions.empty()) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, request.filter_name.c_str());
        for (const auto& extension : request.extensions)
            gtk_file_filter_add_pattern(filter, case_insensitive_glob(extension).c_str());
        gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
    }
    if (!request.start_folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.start_folder.c_str());
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!request.proposed_name.empty()) gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());
    }
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), call);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return G_SOURCE_REMOVE;
}

}  // namespace

Result<std::optional<std::string>> GtkDialogs::show(const FileDialogRequest& request) {
    GtkWindow* parent = parent_.load();
    if (!parent) return fail("no window is open to show the dialog");
    auto* call = new DialogCall{&request, parent, {}};
    auto answer = call->answer.get_future();
    g_main_context_invoke(nullptr, open_dialog, call);
    return answer.get();
}

}  // namespace vellicor::platform
