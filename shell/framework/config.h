#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/permissions.h"

namespace tarvix::framework {

// A window to create when the application starts. Options not listed keep the
// webview's defaults.
struct WindowConfig {
  std::string label;
  std::string title;
  std::string entry = "index.html";  // a path of the asset provider
  int width = 800;                   // inner size, logical pixels
  int height = 600;
  bool resizable = true;
  bool decorated = true;
  bool visible = true;
  bool focused = true;
  bool create_at_start = true;
};

// The application's configuration, compiled into the program.
struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  Capability capability;
  nlohmann::json plugins = nlohmann::json::object();  // per-plug-in settings
  // When set, windows load the UI from this development server instead of the
  // asset provider (e.g. "http://127.0.0.1:1420").
  std::string dev_url;
};

}  // namespace tarvix::framework
