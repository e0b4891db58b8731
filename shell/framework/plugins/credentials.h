#pragma once

#include "framework/plugin.h"

namespace tarvix::framework::plugins {

// get, set and remove of the session entry in the OS credential store. The
// store may block (D-Bus), so each call runs on its own worker thread.
[[nodiscard]] Plugin credentials();

}  // namespace tarvix::framework::plugins
