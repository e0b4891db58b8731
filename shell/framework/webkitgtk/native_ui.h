#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "framework/native_ui.h"

namespace tarvix::framework::gtk {

// The main window's native side: GTK dialogs parented to it, xdg-open, its
// state and monitors, and its webview.
[[nodiscard]] std::unique_ptr<NativeUi> make_native_ui(GtkWindow* parent, WebKitWebView* view);

}  // namespace tarvix::framework::gtk
