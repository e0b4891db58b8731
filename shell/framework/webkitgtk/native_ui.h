#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "framework/native_ui.h"

namespace tarvix::framework::gtk {

// Native GTK dialogs parented to the main window, and xdg-open.
[[nodiscard]] std::unique_ptr<NativeUi> make_native_ui(GtkWindow* parent);

}  // namespace tarvix::framework::gtk
