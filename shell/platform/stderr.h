#pragma once

#include <string_view>

namespace tarvix::platform {

// Writes `line` and a line feed to standard error in one write. A missing or
// closed standard error (a windowed program usually has none) is not an error:
// the line is dropped, and a closed pipe never raises SIGPIPE.
void write_stderr_line(std::string_view line) noexcept;

}  // namespace tarvix::platform
