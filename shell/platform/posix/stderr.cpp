#include "platform/stderr.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

namespace tarvix::platform {

void write_stderr_line(std::string_view line) noexcept {
  try {
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');

    // A closed pipe would raise SIGPIPE and end the program: keep it blocked
    // in this thread while writing and take away the one our write caused.
    sigset_t pipe_only;
    sigset_t previous;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    const bool masked = pthread_sigmask(SIG_BLOCK, &pipe_only, &previous) == 0;

    bool broken_pipe = false;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t written = ::write(STDERR_FILENO, data, left);
      if (written < 0) {
        if (errno == EINTR) continue;
        broken_pipe = errno == EPIPE;
        break;  // EBADF (no standard error), EPIPE, ...: the line is dropped
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }

    if (masked) {
      if (broken_pipe && !was_pending) {
        const timespec zero{};
        while (sigtimedwait(&pipe_only, nullptr, &zero) == -1 && errno == EINTR) {
        }
      }
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
  } catch (...) {  // NOLINT(bugprone-empty-catch): out of memory; nothing to say
  }
}

}  // namespace tarvix::platform
