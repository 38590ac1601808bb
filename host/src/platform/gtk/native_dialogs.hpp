// Native file dialogs on GTK: shown on the main thread, modal to the window,
// while the asking job's thread waits for the answer.
#pragma once

#include <gtk/gtk.h>

#include <atomic>

#include "platform/shell.hpp"

namespace vellicor::platform {

class GtkDialogs final : public NativeDialogs {
public:
    Result<std::optional<std::string>> show(const FileDialogRequest& request) override;

    // The window that owns the dialogs (main thread only).
    void set_parent(GtkWindow* parent) { parent_.store(parent); }

private:
    std::atomic<GtkWindow*> parent_{nullptr};
};

}  // namespace vellicor::platform
