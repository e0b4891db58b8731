/*
 * Builds the "credentials" plug-in. It checks arguments on the calling thread and answers bad
 * calls at once. Valid calls are queued to one background worker that calls the platform store and
 * invokes `reply` from that worker thread.
 */
#include "framework/plugins/credentials.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/credential_store.h"

namespace tarvix::framework::plugins {
namespace {

CommandResult to_reply(const platform::CredentialResult& r, bool with_value) {
  // A store failure is passed on under the code "failed", with the store's own message.
  if (!r.ok) return CommandResult::error("failed", r.error);
  if (!with_value) return CommandResult::success();
  // A missing entry becomes JSON null, so the page can tell it apart from an empty stored text.
  return CommandResult::success(r.value ? nlohmann::json(*r.value) : nlohmann::json(nullptr));
}

std::optional<std::string> key_arg(const nlohmann::json& args) {
  const auto it = args.find("key");
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// One worker, so that calls are answered in the order the page made them.
void in_background(std::function<void()> work) {
  struct Worker {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> queue;
  };
  // The initialiser runs once, on the first call, and the language makes that initialisation
  // thread-safe, so only one worker is ever started; `w` is a function-local static that the
  // detached thread uses for as long as it runs.
  static Worker* worker = [] {
    static Worker w;
    std::thread([] {
      for (;;) {
        std::unique_lock lock(w.mutex);
        // The predicate covers spurious wake-ups and work that was queued before the worker began
        // waiting.
        w.ready.wait(lock, [] { return !w.queue.empty(); });
        auto next = std::move(w.queue.front());
        w.queue.pop_front();
        // The lock is released before the work runs, so new calls can be queued while a store call
        // blocks.
        lock.unlock();
        next();
      }
    }).detach();
    return &w;
  }();
  {
    std::lock_guard lock(worker->mutex);
    worker->queue.push_back(std::move(work));
  }
  worker->ready.notify_one();
}

}  // namespace

Plugin credentials() {
  Plugin p{"credentials", {}, {}};
  p.commands["get"] = [](Invocation call, Reply reply) {
    auto key = key_arg(call.args);
    if (!key) return reply(CommandResult::error("invalid_args", "get needs a key"));
    // The key and `reply` are copied into the task, which runs after this handler has returned.
    in_background([key = *key, reply] { reply(to_reply(platform::credential_get(key), true)); });
  };
  p.commands["set"] = [](Invocation call, Reply reply) {
    auto key = key_arg(call.args);
    const auto value = call.args.find("value");
    // `value` must be a JSON string; anything else is refused before queuing, so this refusal can
    // arrive ahead of replies to earlier queued calls.
    if (!key || value == call.args.end() || !value->is_string()) {
      return reply(CommandResult::error("invalid_args", "set needs a key and a text value"));
    }
    in_background([key = *key, value = value->get<std::string>(), reply] {
      reply(to_reply(platform::credential_set(key, value), false));
    });
  };
  p.commands["remove"] = [](Invocation call, Reply reply) {
    auto key = key_arg(call.args);
    if (!key) return reply(CommandResult::error("invalid_args", "remove needs a key"));
    in_background(
        [key = *key, reply] { reply(to_reply(platform::credential_remove(key), false)); });
  };
  return p;
}

}  // namespace tarvix::framework::plugins
