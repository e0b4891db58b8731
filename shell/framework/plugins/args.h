#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "framework/command.h"

// Reading a call's arguments: each answers nothing when the argument is
// missing or has another shape.
namespace tarvix::framework::plugins::args {

inline std::optional<std::string> text(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A text that may be left out (or null): the empty text then.
inline std::optional<std::string> optional_text(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::string();
  if (!it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

inline std::optional<std::vector<std::string>> texts(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : *it) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

inline std::optional<std::uint64_t> id(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

inline CommandResult invalid(std::string why) {
  return CommandResult::error("invalid_args", std::move(why));
}

}  // namespace tarvix::framework::plugins::args
