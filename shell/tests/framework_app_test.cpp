// The framework's run on a real GTK display: the order of start-up inside the
// event loop, a failing setup step, and the exit clean-up. Each run happens in
// a child process, since a run ends its process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "framework/app.h"

namespace {

using namespace tarvix::framework;

// Writes to the pipe the parent reads; unbuffered, since the child ends with _Exit.
int out_fd = -1;
void say(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(out_fd, text.data(), text.size()) < 0) std::_Exit(3);
}

class RecordingAssets final : public AssetProvider {
 public:
  std::optional<std::string> get(std::string_view key) const override {
    if (key == "/index.html") return std::string("<!doctype html><p>test</p>");
    return std::nullopt;
  }
  void for_each(const std::function<void(std::string_view, std::string_view)>&) const override {}
  std::optional<std::string> csp_hashes(std::string_view) const override { return std::nullopt; }
  void setup() override { say("assets setup"); }
};

std::string window_titles() {
  std::string titles;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (const char* title = gtk_window_get_title(GTK_WINDOW(w->data))) titles += title;
  }
  g_list_free(windows);
  return titles;
}

struct Run {
  int status;
  std::string output;
};

// Builds and runs an application in a child process; what it said and how it ended.
Run run_app(SetupStep step) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    out_fd = fds[1];
    ::dup2(fds[1], 2);  // the framework's own lines too
    // No session bus: nothing is autolaunched that would outlive the test.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvix-test-bus", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    AppConfig config;
    config.version = "1.0.0";
    WindowConfig window;
    window.label = "main";
    window.title = "Tarvix";
    config.windows = {window};
    Builder builder;
    builder.setup(std::move(step));
    auto app = builder.build(Context(config, std::make_unique<RecordingAssets>()));
    if (!app) std::_Exit(4);
    (*app)->run();
  }
  ::close(fds[1]);
  std::string output;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

class FrameworkRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  }
};

TEST_F(FrameworkRun, AFailingSetupStepEndsTheProcessAfterTheWindowExists) {
  const auto run = run_app([](App&) -> std::optional<std::string> {
    say("setup with windows: " + window_titles());
    return "no host today";
  });
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.output,
            "assets setup\nsetup with windows: Tarvix\nFailed to setup app: no host today\n");
}

TEST_F(FrameworkRun, ExitCleanUpEmptiesTheResourceTable) {
  struct Resource {
    ~Resource() { say("resource released"); }
  };
  const auto run = run_app([](App& app) -> std::optional<std::string> {
    app.resources().manage(std::make_unique<Resource>());
    app.handle().exit(7);
    return std::nullopt;
  });
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.output, "assets setup\nresource released\n");
}

}  // namespace
