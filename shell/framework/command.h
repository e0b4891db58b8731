#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/app_handle.h"

namespace tarvix::framework {

class EventHub;
class HandleTable;
class NativeUi;

// The outcome of one bridge call, as the page receives it.
struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // when ok
  std::string code;      // when refused: not_permitted, unknown_command, invalid_args, failed
  std::string message;

  static CommandResult success(nlohmann::json v = nullptr) { return {true, std::move(v), {}, {}}; }
  static CommandResult error(std::string code, std::string message) {
    return {false, nullptr, std::move(code), std::move(message)};
  }
};

// Settles the page's promise. May be called from any thread, at most once; a
// reply that is never called leaves the promise pending.
using Reply = std::function<void(CommandResult)>;

// One permitted call reaching its handler.
struct Invocation {
  std::string command;
  nlohmann::json args;  // always an object
  AppHandle app;
  NativeUi* native = nullptr;  // the calling window's native side
  std::string window;          // the calling window's label
  HandleTable* handles = nullptr;
  EventHub* events = nullptr;
};

using CommandFn = std::function<void(Invocation, Reply)>;
using CommandMap = std::map<std::string, CommandFn, std::less<>>;

}  // namespace tarvix::framework
