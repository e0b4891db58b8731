#include "host_supervisor/host_supervisor.h"
#include "shell_config/shell_config.h"

namespace tarvix::shell_config {

framework::CommandMap commands() {
  framework::CommandMap map;
  // Stops the host, then restarts the program; the page's promise never
  // settles because the page goes away.
  map["restart_app"] = [](framework::Invocation call, framework::Reply) {
    restart_app([app = call.app] { app.restart(); });
  };
  return map;
}

}  // namespace tarvix::shell_config
