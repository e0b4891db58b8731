#include <vector>

#include "host_supervisor/host_supervisor.h"
#include "shell_config/shell_config.h"

namespace tarvix::shell_config {

framework::CommandMap commands() {
  framework::CommandMap map;
  // Stops the host, then restarts the program. The caller is never answered:
  // its reply is held until the process goes, so the page's promise stays
  // pending instead of being refused while the window closes.
  map["restart_app"] = [](framework::Invocation call, framework::Reply reply) {
    static std::vector<framework::Reply> unanswered;
    unanswered.push_back(std::move(reply));
    restart_app([app = call.app] { app.restart(); });
  };
  return map;
}

}  // namespace tarvix::shell_config
