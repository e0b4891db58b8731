/*
 * Hands a callable to the default GLib main context: a heap copy goes to
 * g_main_context_invoke_full, run_once calls it once, and destroy frees it afterwards.
 */
#include "framework/webkitgtk/main_thread.h"

#include <glib.h>

#include <memory>

namespace tarvix::framework::gtk {
namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) {
  std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)).reset();
}

}  // namespace

void post_to_main(std::function<void()> fn) {
  auto owned = std::make_unique<std::function<void()>>(std::move(fn));
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_once, owned.release(), destroy);
}

}  // namespace tarvix::framework::gtk
