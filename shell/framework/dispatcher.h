#pragma once

#include <memory>
#include <string_view>

#include "framework/command.h"
#include "framework/event_hub.h"
#include "framework/handle_table.h"
#include "framework/permissions.h"

namespace tarvix::framework {

// Routes the page's JSON messages ({ id, command, args }) to the registered
// handlers, refusing anything the capability does not grant before a handler
// runs. Backend-neutral: the webview backend only passes messages in and
// replies out.
class Dispatcher {
 public:
  Dispatcher(Capability capability, CommandMap commands)
      : capability_(std::move(capability)), commands_(std::move(commands)) {}

  // Settles `reply` exactly once for every refused call; a permitted call is
  // settled by its handler (or never, for a call that restarts the program).
  void dispatch(std::string_view message, const AppHandle& app, NativeUi* native,
                Reply reply) const;

  // The page's listeners; the backend drops a window's when it loads a page.
  [[nodiscard]] EventHub& events() const { return *events_; }

 private:
  Capability capability_;
  CommandMap commands_;
  std::unique_ptr<HandleTable> handles_ = std::make_unique<HandleTable>();
  std::unique_ptr<EventHub> events_ = std::make_unique<EventHub>();
};

// The text the page's bridge script reads back: {"ok":true,"value":...} or
// {"ok":false,"code":...,"message":...}.
[[nodiscard]] std::string encode_reply(const CommandResult& result);

}  // namespace tarvix::framework
