/*
 * Answers window and webview queries for the single window the shell shows, through the native
 * side. refused checks the optional label and that a native side exists. query wraps an answer so
 * that it runs only after that check, and state builds on query to read one field of a fresh
 * window_state. Monitors become JSON objects with name, position, size, work area and scale
 * factor, or null when absent. monitor_at picks the first monitor whose bounds contain a point, so
 * monitor_from_point depends on the order the native side lists them.
 */
#include <algorithm>

#include "framework/native_ui.h"
#include "framework/plugins/args.h"
#include "framework/plugins/core.h"

namespace tarvix::framework::plugins {
namespace {

using nlohmann::json;

json size_of(const Rect& r) { return {{"width", r.width}, {"height", r.height}}; }
json position_of(const Rect& r) { return {{"x", r.x}, {"y", r.y}}; }

// A null pointer becomes JSON null, the answer when no monitor applies.
json monitor_json(const MonitorInfo* m) {
  if (!m) return nullptr;
  return {{"name", m->name},
          {"position", position_of(m->bounds)},
          {"size", size_of(m->bounds)},
          {"workArea", {{"position", position_of(m->work_area)}, {"size", size_of(m->work_area)}}},
          {"scaleFactor", m->scale_factor}};
}

json monitor_json(const std::optional<MonitorInfo>& m) { return monitor_json(m ? &*m : nullptr); }

// Every query names its window by `label`, or leaves it out for its own; the
// native side is needed to answer.
std::optional<CommandResult> refused(const Invocation& call, const char* what) {
  const auto label = args::optional_text(call.args, "label");
  if (!label) return args::invalid(std::string(what) + ": label must be a text");
  // An empty label or the window's own label proceeds; any other label fails because no other
  // window exists.
  if (!label->empty() && *label != call.window) {
    return CommandResult::error("failed", what + std::string(": no window or webview ") + *label);
  }
  // Label errors are checked first, so they are reported even before the window is ready.
  if (!call.native) return CommandResult::error("failed", "the window is not ready");
  return std::nullopt;
}

// A command answering from the native side; `answer` runs only when the call
// may proceed.
template <class Answer>
CommandFn query(const char* name, Answer answer) {
  return [name, answer](Invocation call, Reply reply) {
    // After this check answer may dereference call.native, which refused has found non-null.
    if (auto refusal = refused(call, name)) return reply(*refusal);
    reply(answer(call));
  };
}

template <class Field>
CommandFn state(const char* name, Field field) {
  return query(name, [field](const Invocation& call) {
    // window_state is read again on every call; nothing is cached.
    return CommandResult::success(field(call.native->window_state()));
  });
}

}  // namespace

const MonitorInfo* monitor_at(const std::vector<MonitorInfo>& monitors, int x, int y) {
  for (const auto& m : monitors) {
    const Rect& b = m.bounds;
    // Right and bottom edges are exclusive: for a monitor at 0,0 sized 1920x1080, x 1919 is inside
    // and x 1920 falls through to the next monitor.
    if (x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height) return &m;
  }
  return nullptr;
}

Plugin window() {
  Plugin p{"window", {}, {}};
  auto& c = p.commands;
  c["inner_size"] = state("inner_size", [](const WindowState& s) { return size_of(s.inner); });
  c["outer_size"] = state("outer_size", [](const WindowState& s) { return size_of(s.outer); });
  c["inner_position"] =
      state("inner_position", [](const WindowState& s) { return position_of(s.inner); });
  c["outer_position"] =
      state("outer_position", [](const WindowState& s) { return position_of(s.outer); });
  c["scale_factor"] = state("scale_factor", [](const WindowState& s) { return s.scale_factor; });
  c["title"] = state("title", [](const WindowState& s) { return s.title; });
  c["theme"] =
      state("theme", [](const WindowState& s) { return s.theme ? json(*s.theme) : json(nullptr); });
  // Each pair turns one bool member of WindowState into its own command, using the member pointer
  // to read it.
  const std::pair<const char*, bool WindowState::*> flags[] = {
      {"is_focused", &WindowState::focused},
      {"is_maximized", &WindowState::maximized},
      {"is_minimized", &WindowState::minimized},
      {"is_fullscreen", &WindowState::fullscreen},
      {"is_visible", &WindowState::visible},
      {"is_decorated", &WindowState::decorated},
      {"is_resizable", &WindowState::resizable},
      {"is_closable", &WindowState::closable},
      {"is_always_on_top", &WindowState::always_on_top},
      {"is_enabled", &WindowState::enabled}};
  for (const auto& [name, flag] : flags) {
    c[name] = state(name, [flag](const WindowState& s) { return s.*flag; });
  }
  c["current_monitor"] = query("current_monitor", [](const Invocation& call) {
    return CommandResult::success(monitor_json(call.native->current_monitor()));
  });
  c["primary_monitor"] = query("primary_monitor", [](const Invocation& call) {
    return CommandResult::success(monitor_json(call.native->primary_monitor()));
  });
  c["available_monitors"] = query("available_monitors", [](const Invocation& call) {
    json out = json::array();
    for (const auto& m : call.native->monitors()) out.push_back(monitor_json(&m));
    return CommandResult::success(std::move(out));
  });
  c["monitor_from_point"] = query("monitor_from_point", [](const Invocation& call) {
    const auto x = call.args.find("x");
    const auto y = call.args.find("y");
    if (x == call.args.end() || y == call.args.end() || !x->is_number() || !y->is_number()) {
      return args::invalid("monitor_from_point needs numbers x and y");
    }
    // A point off every screen (however far) has no monitor.
    const auto coordinate = [](const json& v) {
      // Clamping first keeps the double-to-int cast defined; a value of 1e12 becomes 1e9, beyond
      // any monitor, so the answer is null.
      return static_cast<int>(std::clamp(v.get<double>(), -1e9, 1e9));
    };
    // The list is held locally because monitor_at returns a pointer into it, which must stay valid
    // until monitor_json reads it.
    const auto monitors = call.native->monitors();
    return CommandResult::success(
        monitor_json(monitor_at(monitors, coordinate(*x), coordinate(*y))));
  });
  c["cursor_position"] = query("cursor_position", [](const Invocation& call) {
    const auto [x, y] = call.native->cursor_position();
    return CommandResult::success(json{{"x", x}, {"y", y}});
  });
  c["toggle_maximize"] = query("toggle_maximize", [](const Invocation& call) {
    call.native->toggle_maximize();
    return CommandResult::success();
  });
  return p;
}

Plugin webview() {
  Plugin p{"webview", {}, {}};
  p.commands["get_all_webviews"] = [](Invocation call, Reply reply) {
    // This answer skips refused: it checks neither label nor native side and always lists one
    // webview named after the calling window.
    reply(CommandResult::success(
        json::array({{{"label", call.window}, {"windowLabel", call.window}}})));
  };
  p.commands["webview_position"] = query("webview_position", [](const Invocation& call) {
    return CommandResult::success(position_of(call.native->webview_bounds()));
  });
  p.commands["webview_size"] = query("webview_size", [](const Invocation& call) {
    return CommandResult::success(size_of(call.native->webview_bounds()));
  });
  p.commands["toggle_devtools"] = query("toggle_devtools", [](const Invocation& call) {
    // A false result from the native side means the build has no developer tools, reported as a
    // failure.
    if (!call.native->toggle_devtools()) {
      return CommandResult::error("failed", "this build carries no developer tools");
    }
    return CommandResult::success();
  });
  return p;
}

}  // namespace tarvix::framework::plugins
