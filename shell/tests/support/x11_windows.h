#pragma once

#include <optional>
#include <string>
#include <utility>

// Top-level windows of the X display in DISPLAY, for desktop tests. Kept apart
// from the tests themselves because Xlib's macros clash with GoogleTest.
namespace tarvix::testing {

// Windows are matched by title and by the process that owns them
// (_NET_WM_PID), so that tests sharing one display do not meet.

// The size of the mapped top-level window, or nothing.
[[nodiscard]] std::optional<std::pair<int, int>> find_window(const std::string& title, int pid);

// Asks the window to close (WM_DELETE_WINDOW); false when there is none.
bool close_window(const std::string& title, int pid);

}  // namespace tarvix::testing
