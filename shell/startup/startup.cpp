#include "startup/startup.h"

#include <cstdlib>
#include <optional>

#include "bundle_store/bundle_store.h"
#include "framework/app.h"
#include "framework/embedded_assets.h"
#include "framework/large_stack.h"
#include "framework/plugins/credentials.h"
#include "framework/plugins/dialog.h"
#include "framework/plugins/opener.h"
#include "host_supervisor/host_supervisor.h"
#include "platform/stderr.h"
#include "resources/ui_assets.h"
#include "shell_config/shell_config.h"

namespace tarvix::startup {
namespace {

constexpr std::size_t kContextStack = 8u << 20;

[[noreturn]] void fatal(const std::string& text) {
  platform::write_stderr_line(text);
  std::_Exit(EXIT_FAILURE);
}

// Our context is a configuration record and a pointer to the compressed UI
// table: building it needs almost no stack, and a Linux main thread has 8 MiB
// anyway. It still goes through an 8 MiB thread so that start-up keeps the
// same shape, and the same failure, where a main thread has a 1 MiB reserve
// (Windows).
framework::Context create_context() {
  std::optional<framework::Context> context;
  const bool ran = framework::run_on_thread_with_stack(kContextStack, [&context] {
    context.emplace(shell_config::app_config(),
                    std::make_unique<framework::EmbeddedAssets>(resources::ui_files()));
  });
  if (!ran) fatal("unable to create thread with 8MiB stack");
  return std::move(*context);
}

}  // namespace

[[noreturn]] void run() {
  // 1. The application context.
  framework::Context context = create_context();
  // 2. The native version.
  const std::string native_version = context.config().version;
  // 3. The update public key text.
  const std::string pubkey = update_pubkey_text(context.config().plugins);
  // 4. The bundle, before anything can use the UI assets.
  std::optional<ChosenBundle> chosen;
  if (auto loaded = load_bundle(native_version, pubkey)) {
    context.set_assets(std::move(loaded->assets));
    chosen = std::move(loaded->bundle);
  }
  // 5. Plug-ins, in this order. The updater joins with self-update.
  framework::Builder builder;
  builder.plugin(framework::plugins::opener())
      .plugin(framework::plugins::dialog())
      .plugin(framework::plugins::credentials());
  // 6. The setup step, which starts the host once the window exists, and the
  //    program's own commands.
  builder.setup([inputs = SetupInputs{native_version, pubkey, std::move(chosen)}](
                    framework::App& app) mutable -> std::optional<std::string> {
    app.resources().manage(
        start_host(std::move(inputs), [handle = app.handle()] { handle.restart(); }));
    return std::nullopt;
  });
  builder.invoke_handler(shell_config::commands());
  // 7. The application.
  auto app = builder.build(std::move(context));
  if (!app) fatal("error while building the application: " + app.error());
  // 8. The event loop, for the rest of the process.
  (*app)->run();
}

}  // namespace tarvix::startup
