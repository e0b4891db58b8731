#pragma once

#include <functional>

namespace tarvix::framework::gtk {

// Runs `fn` on the main loop's thread (the thread that runs gtk_main), soon.
// Safe from any thread.
void post_to_main(std::function<void()> fn);

}  // namespace tarvix::framework::gtk
