// The real `tarvix` binary in a real WebKitGTK window under Xvfb. A copy of
// the executable runs from a temporary folder with a stand-in `node` beside
// it; the test build injects a script (TARVIX_TEST_SCRIPT) into every page,
// which asks a loopback test server what to do and reports back to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "build_config.h"
#include "support/bundle_fixtures.h"
#include "support/x11_windows.h"

// The process environment that launch copies from when building the program's variables.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using tarvix::testing::close_window;
using tarvix::testing::find_window;
using tarvix::testing::read_file;
using tarvix::testing::write_file;

// ---- loopback test server ----

// Answers GET /step with the next queued instruction ("{}" when none) and
// keeps every POST /report body. Allows the app's origin, as the services do.
class TestServer {
 public:
  // The address is zero-initialised, so the port is 0 and the kernel picks a free one, read back
  // with getsockname; the serving thread starts only after listen.
  TestServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 16);
    thread_ = std::thread([this] { serve(); });
  }
  // Shutting down the listening socket makes the blocked accept4 return an error, so serve ends
  // and the join can finish.
  ~TestServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  [[nodiscard]] int port() const { return port_; }

  // Steps are kept serialised and handed out in the order queued, one per GET /step.
  void queue_step(json step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(step.dump());
  }

  // The next report, or nothing after `timeout`.
  std::optional<json> next_report(std::chrono::seconds timeout = 60s) {
    std::unique_lock lock(mutex_);
    // The predicate also covers reports that arrived before this call; on time-out the result is
    // empty.
    if (!changed_.wait_for(lock, timeout, [this] { return !reports_.empty(); })) return {};
    auto text = std::move(reports_.front());
    reports_.pop_front();
    return json::parse(text);
  }

 private:
  // Connections are handled one at a time on this thread; any accept failure, including the one
  // after the destructor shuts the socket, ends the loop.
  void serve() {
    for (;;) {
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      handle(client);
      ::close(client);
    }
  }

  // Reads until the blank line ending the headers is seen, then until the body has Content-Length
  // bytes; without that header the body length is zero. If the peer closes or a read fails first,
  // the request is dropped with no reply.
  void handle(int client) {
    std::string request;
    char buffer[4096];
    std::size_t body_start = std::string::npos;
    std::size_t length = 0;
    while (body_start == std::string::npos || request.size() < body_start + length) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
      if (body_start == std::string::npos) {
        const auto end = request.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        body_start = end + 4;
        // Two spellings are looked for, and a match is used only when it lies before the blank
        // line.
        const auto at = request.find("Content-Length:");
        const auto at_lower = request.find("content-length:");
        const auto header = at != std::string::npos ? at : at_lower;
        if (header != std::string::npos && header < end)
          length = std::stoul(request.substr(header + 15));
      }
    }
    std::string answer = "ok";
    // An empty queue answers "{}", which the page script treats as a step with nothing to do.
    if (request.starts_with("GET /step")) {
      std::lock_guard lock(mutex_);
      answer = steps_.empty() ? "{}" : steps_.front();
      if (!steps_.empty()) steps_.pop_front();
    } else if (request.starts_with("POST /report")) {
      std::lock_guard lock(mutex_);
      // The body is cut out by offset and declared length, so bytes past it are ignored.
      reports_.push_back(request.substr(body_start, length));
      changed_.notify_all();
    }
    // The CORS header names the app's origin so the page can read the answer; Connection: close
    // matches closing each connection after one reply.
    const std::string reply =
        "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: tarvix://localhost\r\n"
        "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
        std::to_string(answer.size()) + "\r\n\r\n" + answer;
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  // Guards both queues; changed_ is signalled on each new report.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> steps_;
  std::deque<std::string> reports_;
};

// Runs in every page. A step may list bridge calls to make, an event to
// listen to and emit, links to click and a command to invoke last (without
// waiting for it).
constexpr char kPageScript[] = R"JS((async () => {
  const base = 'http://127.0.0.1:@PORT@';
  const step = await (await fetch(base + '/step')).json();
  const out = {
    href: location.href,
    marker: document.documentElement.dataset.marker || null,
    bridge: typeof window.__TARVIX__,
    calls: {},
  };
  for (const [name, command, args] of step.calls || []) {
    try { out.calls[name] = { ok: await window.__TARVIX__.invoke(command, args) }; }
    catch (e) { out.calls[name] = { code: e.code, message: e.message }; }
  }
  if (step.event) {
    // Heard once through listen(); after unlistening, a second emit is not.
    const { name, payload } = step.event;
    const heard = [];
    const unlisten = await window.__TARVIX__.listen(name, (e) => heard.push(e.payload));
    await window.__TARVIX__.invoke('plugin:event|emit', { event: name, payload });
    for (let i = 0; i < 100 && heard.length === 0; i++) await new Promise((r) => setTimeout(r, 20));
    await unlisten();
    await window.__TARVIX__.invoke('plugin:event|emit', { event: name, payload: 'late' });
    await new Promise((r) => setTimeout(r, 200));
    out.heard = heard;
  }
  if (step.confirm) out.confirm = await window.confirm('Proceed?');
  for (const [href, init] of step.clicks || []) {
    const a = document.createElement('a');
    a.href = href;
    a.target = '_blank';
    document.body.appendChild(a);
    a.dispatchEvent(new MouseEvent('click', Object.assign({ bubbles: true, cancelable: true, button: 0 }, init)));
  }
  await fetch(base + '/report', { method: 'POST', body: JSON.stringify(out) });
  if (step.frameProbe) {
    // A sandboxed frame, as prototypes are shown, looks for a way to the shell.
    const probe = () => {
      const found = { frame: true };
      const handlers = window.webkit && window.webkit.messageHandlers;
      found.channel = typeof (handlers && handlers.tarvix);
      found.bridge = typeof window.__TARVIX__;
      try { found.parentBridge = typeof parent.__TARVIX__.invoke; } catch { found.parentBridge = 'blocked'; }
      parent.postMessage(JSON.stringify(found), '*');
    };
    window.addEventListener('message', (event) => {
      fetch(base + '/report', { method: 'POST', body: event.data });
    });
    const frame = document.createElement('iframe');
    frame.sandbox = 'allow-scripts';
    frame.srcdoc = '<script>(' + probe.toString() + ')()</' + 'script>';
    document.body.appendChild(frame);
  }
  if (step.last) window.__TARVIX__.invoke(step.last);
})();)JS";

// Records each start (pid, script, bundle) and runs on, unless the entry
// script asks it to end at once.
constexpr char kStandInNode[] = R"SH(#!/bin/sh
echo "$$ $1 ${TARVIX_BUNDLE:-none} $TARVIX_WORKFLOWS_DIR" >> "$TARVIX_TEST_HOST_LOG"
if grep -q EXIT_AT_ONCE "$1" 2>/dev/null; then exit 0; fi
exec sleep 300
)SH";

// Records each call's arguments as one line instead of opening anything.
constexpr char kStandInXdgOpen[] = R"SH(#!/bin/sh
echo "$@" >> "$TARVIX_TEST_OPEN_LOG"
)SH";

struct HostStart {
  int pid;
  std::string script;
  std::string bundle;
};

// Signal 0 only checks that the process exists and may be signalled; an unreaped zombie still
// counts.
bool alive(int pid) { return ::kill(pid, 0) == 0; }

// Children of `pid` that have ended but were never reaped.
int zombie_children(int pid) {
  int zombies = 0;
  // Each thread lists its own children under /proc/<pid>/task/<tid>/children, so every thread is
  // visited to see every child.
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::istringstream children(read_file(task.path() / "children"));
    for (int child; children >> child;) {
      const std::string stat = read_file("/proc/" + std::to_string(child) + "/stat");
      // The state letter follows the last ") ", since the command name in parentheses may itself
      // hold spaces or brackets.
      const auto state = stat.rfind(") ");
      if (state != std::string::npos && stat[state + 2] == 'Z') ++zombies;
    }
  }
  return zombies;
}

// Signs with the development key this build compiled in.
class BuildKey final : public tarvix::testing::SigningKey {
 public:
  // The public key is read from minisign.pub in the folder of the compiled-in secret key.
  [[nodiscard]] std::string public_key_file() const override {
    return read_file(fs::path(TARVIX_DEV_UPDATE_SECKEY).parent_path() / "minisign.pub");
  }
  // The algorithm argument is not used. The message goes to a file, minisign writes m.sig beside
  // it, and the text of m.sig is returned.
  [[nodiscard]] std::string sign(std::string_view message, tarvix::testing::Algorithm,
                                 const std::string& comment) const override {
    write_file(dir_.path() / "m", message);
    const auto d = dir_.path().string();
    // Paths and comment are wrapped in single quotes for the shell; output is discarded, so a
    // failure shows only as the exception below.
    const std::string cmd = "minisign -S -s '" + std::string(TARVIX_DEV_UPDATE_SECKEY) + "' -m '" +
                            d + "/m' -x '" + d + "/m.sig' -t '" + comment + "' >/dev/null";
    if (tarvix::testing::run(cmd) != 0) throw std::runtime_error("minisign -S failed");
    return read_file(dir_.path() / "m.sig");
  }

 private:
  // Scratch folder for the message and signature, reused by every sign call on this key.
  tarvix::testing::TempDir dir_;
};

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips rather than fails when there is no X display.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const fs::path app = root_.path() / "app";
    fs::create_directories(app / "host" / "dist");
    fs::copy_file(TARVIX_EXE, app / "tarvix");
    write_file(app / "host" / "node", kStandInNode);
    write_file(app / "host" / "dist" / "index.mjs", "// built-in host\n");
    write_file(root_.path() / "bin" / "xdg-open", kStandInXdgOpen);
    fs::permissions(app / "host" / "node", fs::perms::owner_all);
    fs::permissions(root_.path() / "bin" / "xdg-open", fs::perms::owner_all);
    std::string script = kPageScript;
    // "@PORT@" is six characters; only its first occurrence is replaced, the one in base.
    script.replace(script.find("@PORT@"), 6, std::to_string(server_.port()));
    write_file(root_.path() / "page.js", script);
    fs::create_directories(home());
  }

  // Kills and reaps the program if a test left it running, then kills every host in the log, since
  // they are not this process's children.
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const auto& h : host_starts()) ::kill(h.pid, SIGKILL);
  }

  fs::path home() const { return root_.path() / "home"; }
  fs::path bundles() const { return home() / "bundles"; }

  // Starts the copied executable with this process's environment minus any TARVIX_ variables, PATH
  // and the session bus address, which are then set afresh so outside settings cannot change the
  // run. Standard error goes to stderr.log for failure messages.
  void launch() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view var(*e);
      if (!var.starts_with("TARVIX_") && !var.starts_with("PATH=") &&
          !var.starts_with("DBUS_SESSION_BUS_ADDRESS=")) {
        env.emplace_back(*e);
      }
    }
    env.push_back("PATH=" + (root_.path() / "bin").string() + ":" + std::getenv("PATH"));
    env.push_back("TARVIX_HOME=" + home().string());
    // No session bus: nothing is autolaunched that would outlive the test, and
    // the credentials fall back to their private file.
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_.path() / "no-bus").string());
    env.push_back("NO_AT_BRIDGE=1");
    env.push_back("TARVIX_TEST_SCRIPT=" + (root_.path() / "page.js").string());
    // The first test expects the confirm step to return true with this set.
    env.push_back("TARVIX_TEST_DIALOGS=accept");
    env.push_back("TARVIX_TEST_HOST_LOG=" + (root_.path() / "hosts.log").string());
    env.push_back("TARVIX_TEST_OPEN_LOG=" + (root_.path() / "open.log").string());
    std::vector<char*> envp;
    // envp points into env's strings, so env must outlive the spawn call.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string exe = (root_.path() / "app" / "tarvix").string();
    const std::string err = (root_.path() / "stderr.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is reopened on stderr.log in the child only, appending across restarts; the
    // test's own stderr is untouched.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // Waits for the program to end; its exit status, or nothing on time-out.
  std::optional<int> wait_exit(std::chrono::seconds timeout = 30s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  // Splits hosts.log into whitespace-separated fields; the fourth, the workflows folder, is read
  // and dropped. With no log there are no starts.
  std::vector<HostStart> host_starts() const {
    std::vector<HostStart> starts;
    std::istringstream log(fs::exists(root_.path() / "hosts.log")
                               ? read_file(root_.path() / "hosts.log")
                               : std::string());
    HostStart h;
    std::string workflows;
    while (log >> h.pid >> h.script >> h.bundle >> workflows) starts.push_back(h);
    return starts;
  }

  // Polls up to 200 times at 50 ms, about ten seconds, then returns whatever is logged, which may
  // be fewer than count.
  std::vector<HostStart> wait_hosts(std::size_t count) const {
    for (int i = 0; i < 200 && host_starts().size() < count; ++i) std::this_thread::sleep_for(50ms);
    return host_starts();
  }

  std::string stderr_text() const { return read_file(root_.path() / "stderr.log"); }

  tarvix::testing::TempDir root_;
  TestServer server_;
  // -1 whenever no program is running or it has already been reaped.
  pid_t pid_ = -1;
};

// One step drives bridge calls, an event round trip, a confirm dialog, a sandboxed-frame probe and
// three link clicks; no bundle is installed, so the built-in UI and host run.
TEST_F(Desktop, BuiltInUiOpensTheWindowReachesLoopbackAndStopsTheHostOnClose) {
  server_.queue_step(
      {{"calls",
        {{"save", "plugin:dialog|save", {{"title", "Save"}}},
         {"missing", "plugin:dialog|nothing", json::object()},
         {"file_url", "plugin:opener|open_url", {{"url", "file:///etc/passwd"}}},
         {"other_key", "plugin:credentials|get", {{"key", "other"}}},
         {"version", "plugin:app|version", json::object()},
         {"title", "plugin:window|title", json::object()},
         {"inner_size", "plugin:window|inner_size", json::object()},
         {"decorated", "plugin:window|is_decorated", json::object()},
         {"resizable", "plugin:window|is_resizable", json::object()},
         {"monitors", "plugin:window|available_monitors", json::object()},
         {"webview_size", "plugin:webview|webview_size", json::object()},
         {"other_window", "plugin:window|title", {{"label", "settings"}}},
         {"join", "plugin:path|join", {{"paths", {"/a", "b", "../c"}}}},
         {"program", "plugin:path|resolve_program", {{"name", "xdg-open"}}},
         {"devtools", "plugin:webview|toggle_devtools", json::object()},
         {"devtools2", "plugin:webview|toggle_devtools", json::object()},
         {"reveal",
          "plugin:opener|reveal_item_in_dir",
          {{"path", (root_.path() / "page.js").string()}}},
         {"menu", "plugin:menu|new", json::object()},
         {"set", "plugin:credentials|set", {{"key", "tarvix.auth"}, {"value", "s3"}}},
         {"get", "plugin:credentials|get", {{"key", "tarvix.auth"}}}}},
       {"event", {{"name", "tarvix:test-ping"}, {"payload", {{"n", 1}}}}},
       {"confirm", true},
       {"frameProbe", true},
       {"clicks", json::array({json::array({"https://example.com/docs", json::object()}),
                               json::array({"https://example.com/alt", {{"altKey", true}}}),
                               json::array({"file:///tmp/x", json::object()})})}});
  launch();
  // The first report is the page's own; the frame probe posts separately after it.
  const auto report = server_.next_report();
  ASSERT_TRUE(report) << stderr_text();
  EXPECT_EQ((*report)["href"], "tarvix://localhost/index.html");
  EXPECT_EQ((*report)["marker"], nullptr);
  EXPECT_EQ((*report)["bridge"], "object");
  const auto& calls = (*report)["calls"];
  // Refused calls carry a code: an unknown command name gives unknown_command, while a refused
  // command or argument, such as a file: URL or a key other than tarvix.auth, gives not_permitted.
  EXPECT_EQ(calls["save"]["code"], "not_permitted");
  EXPECT_EQ(calls["missing"]["code"], "unknown_command");
  EXPECT_EQ(calls["file_url"]["code"], "not_permitted");
  EXPECT_EQ(calls["other_key"]["code"], "not_permitted");
  // The page runs calls in list order, so this get sees the value stored by the set just before
  // it.
  EXPECT_EQ(calls["get"]["ok"], "s3");
  EXPECT_EQ(calls["version"]["ok"], tarvix::build_config::kVersion);
  EXPECT_EQ(calls["title"]["ok"], "Tarvix");
  EXPECT_EQ(calls["inner_size"]["ok"], json({{"width", 1280}, {"height", 800}}));
  // Worked case: /a, b and ../c join to /a/b/../c, which resolves to /a/c.
  EXPECT_EQ(calls["join"]["ok"], "/a/c");
  EXPECT_EQ(calls["decorated"]["ok"], true);
  EXPECT_EQ(calls["resizable"]["ok"], true);
  EXPECT_EQ(calls["webview_size"]["ok"], json({{"width", 1280}, {"height", 800}}));
  ASSERT_FALSE(calls["monitors"]["ok"].empty()) << calls["monitors"].dump();
  EXPECT_EQ(calls["monitors"]["ok"][0]["scaleFactor"], 1);
  // Asking about a window label that does not exist fails.
  EXPECT_EQ(calls["other_window"]["code"], "failed");
  EXPECT_EQ(calls["program"]["ok"], (root_.path() / "bin" / "xdg-open").string());
  // Opened and closed again (a debug build carries the developer tools).
  EXPECT_EQ(calls["devtools"]["ok"], nullptr) << calls["devtools"].dump();
  EXPECT_EQ(calls["devtools2"]["ok"], nullptr) << calls["devtools2"].dump();
  EXPECT_EQ(calls["reveal"]["ok"], nullptr) << calls["reveal"].dump();
  EXPECT_EQ(calls["menu"]["code"], "unknown_command");
  // Only the first emit is heard; the one after unlisten must not appear, so the array holds one
  // payload.
  EXPECT_EQ((*report)["heard"], json::array({{{"n", 1}}}));
  EXPECT_EQ((*report)["confirm"], true);

  // The parent page forwards the frame's message as a second report. A frame sandboxed without
  // allow-same-origin must see neither bridge nor message handler, and reaching into parent must
  // throw.
  const auto frame = server_.next_report();
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, json({{"frame", true},
                          {"channel", "undefined"},
                          {"bridge", "undefined"},
                          {"parentBridge", "blocked"}}));

  // The X window found by title and owning pid must match the 1280 by 800 size the bridge
  // reported.
  const auto size = find_window("Tarvix", pid_);
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, std::make_pair(1280, 800));

  const auto hosts = wait_hosts(1);
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(hosts[0].script, (root_.path() / "app" / "host" / "dist" / "index.mjs").string());
  EXPECT_EQ(hosts[0].bundle, "none");
  EXPECT_TRUE(alive(hosts[0].pid));
  // Only the plain left click on a web link went to the system's handler,
  // besides the folder of the revealed file. The two start independently, so
  // their lines may come in either order.
  const auto opened = [this] {
    std::multiset<std::string> lines;
    std::istringstream log(fs::exists(root_.path() / "open.log")
                               ? read_file(root_.path() / "open.log")
                               : std::string());
    for (std::string line; std::getline(log, line);) lines.insert(line);
    return lines;
  };
  // Waits up to about two seconds for both lines before comparing.
  for (int i = 0; i < 40 && opened().size() < 2; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(opened(),
            (std::multiset<std::string>{"https://example.com/docs", root_.path().string()}));

  // Closing the window must end the program with status 0 and take the host down with it.
  ASSERT_TRUE(close_window("Tarvix", pid_));
  EXPECT_EQ(wait_exit(), 0);
  EXPECT_FALSE(alive(hosts[0].pid));
}

// A bundle signed with the build's development key and named in current is served instead of the
// built-in page.
TEST_F(Desktop, ValidBundleServesItsPageStartsItsHostAndEndsOnSigterm) {
  tarvix::testing::BundleSpec spec;
  spec.native = tarvix::build_config::kVersion;
  spec.build = 5;
  spec.files = {
      {"ui/index.html", "<!doctype html><html data-marker=\"bundle\"><body></body></html>"},
      {"host/index.mjs", "// bundle host\n"}};
  const auto dir = tarvix::testing::write_bundle(bundles(), spec, BuildKey());
  // Written here with a trailing newline and bare in the later tests, so both forms of current are
  // read.
  write_file(bundles() / "current", spec.name() + "\n");

  launch();
  const auto report = server_.next_report();
  ASSERT_TRUE(report) << stderr_text();
  EXPECT_EQ((*report)["href"], "tarvix://localhost/index.html");
  EXPECT_EQ((*report)["marker"], "bundle");
  const auto hosts = wait_hosts(1);
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(hosts[0].script, (dir / "host" / "index.mjs").string());
  EXPECT_EQ(hosts[0].bundle, spec.name());

  // Asked to end by a signal, the program leaves like a closed window.
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(wait_exit(), 0);
  EXPECT_FALSE(alive(hosts[0].pid));
}

TEST_F(Desktop, BundleWhoseHostExitsAtOnceIsMarkedBadAndTheBuiltInUiComesBack) {
  tarvix::testing::BundleSpec spec;
  spec.native = tarvix::build_config::kVersion;
  spec.build = 6;
  spec.files = {
      {"ui/index.html", "<!doctype html><html data-marker=\"bundle\"><body></body></html>"},
      {"host/index.mjs", "// EXIT_AT_ONCE\n"}};
  tarvix::testing::write_bundle(bundles(), spec, BuildKey());
  write_file(bundles() / "current", spec.name());

  launch();
  // The bundle's page may or may not report before the watch restarts the
  // program (that depends on the machine's load); the built-in page must follow.
  auto report = server_.next_report();
  // If the bundle's page did report, the built-in page's report is the next one.
  if (report && (*report)["marker"] == "bundle") report = server_.next_report();
  ASSERT_TRUE(report) << stderr_text();
  EXPECT_EQ((*report)["marker"], nullptr);
  // The failed bundle's name is written to bad with a newline, and stderr explains the fall back.
  EXPECT_EQ(read_file(bundles() / "bad"), spec.name() + "\n");
  EXPECT_NE(stderr_text().find("host from bundle " + spec.name() + " exited early; falling back"),
            std::string::npos);
  // Two starts: the bundle's host first, then the built-in one after the fall back.
  const auto hosts = wait_hosts(2);
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_EQ(hosts[1].bundle, "none");
}

// From a bundle, so that the early-exit watch is running when the host is
// stopped: the stop must not count as an early exit.
TEST_F(Desktop, RestartAppStopsTheHostAndBringsTheProgramBackOnTheSameBundle) {
  tarvix::testing::BundleSpec spec;
  spec.native = tarvix::build_config::kVersion;
  spec.build = 7;
  spec.files = {
      {"ui/index.html", "<!doctype html><html data-marker=\"bundle\"><body></body></html>"},
      {"host/index.mjs", "// bundle host\n"}};
  tarvix::testing::write_bundle(bundles(), spec, BuildKey());
  write_file(bundles() / "current", spec.name());

  // restart_app is invoked last and not awaited; after the restart the queue is empty, so the
  // second page gets "{}" and only reports.
  server_.queue_step({{"last", "restart_app"}});
  launch();
  const auto first = server_.next_report();
  ASSERT_TRUE(first) << stderr_text();
  EXPECT_EQ((*first)["marker"], "bundle");
  const auto second = server_.next_report();
  ASSERT_TRUE(second) << stderr_text();
  EXPECT_EQ((*second)["marker"], "bundle");
  const auto hosts = wait_hosts(2);
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_EQ(hosts[1].bundle, spec.name());
  // The first host must be gone and its replacement running.
  EXPECT_FALSE(alive(hosts[0].pid));
  EXPECT_TRUE(alive(hosts[1].pid));
  // No bad marker and no early-exit message are allowed after the restart.
  EXPECT_FALSE(fs::exists(bundles() / "bad"));
  // Every stopped child must have been reaped, leaving no zombies under the program's pid.
  EXPECT_EQ(zombie_children(pid_), 0);
  EXPECT_EQ(stderr_text().find("exited early"), std::string::npos);

  ASSERT_TRUE(close_window("Tarvix", pid_));
  EXPECT_EQ(wait_exit(), 0);
  EXPECT_FALSE(alive(hosts[1].pid));
}

}  // namespace
