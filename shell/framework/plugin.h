#pragma once

#include <string>

#include "framework/command.h"

namespace tarvix::framework {

// A facility of the framework: a script injected into every page at document
// start (after the bridge) and the commands it answers, named
// "plugin:<name>|<command>".
struct Plugin {
  std::string name;
  std::string page_script;
  CommandMap commands;  // keyed by the short name ("open_url")
};

}  // namespace tarvix::framework
