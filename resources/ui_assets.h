#pragma once

#include <span>

#include "framework/embedded_assets.h"

namespace tarvix::resources {

// The built-in UI, compressed, as packed at build time; "/index.html" is the
// entry page.
[[nodiscard]] std::span<const framework::EmbeddedFile> ui_files();

}  // namespace tarvix::resources
