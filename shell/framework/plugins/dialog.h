#pragma once

#include "framework/plugin.h"

namespace tarvix::framework::plugins {

// Native dialogs: message box, OK/Cancel box, file and folder pickers. Its
// page script replaces the page's alert and confirm (confirm then answers a
// Promise<boolean>).
[[nodiscard]] Plugin dialog();

}  // namespace tarvix::framework::plugins
