#include "framework/bridge_script.h"

namespace tarvix::framework {

std::string_view bridge_script() {
  // The native side answers every message with a JSON envelope; refusals
  // become Errors carrying a `code` the page can read.
  static constexpr char kScript[] = R"JS((() => {
  if (window.__TARVIX__) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarvix;
  if (!channel) return;
  let nextId = 1;
  const fail = (code, message) => Object.assign(new Error(message), { code });
  const invoke = (command, args) => {
    let message;
    try {
      message = JSON.stringify({ id: nextId++, command: String(command), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(fail('invalid_args', 'the arguments cannot be sent: ' + e.message));
    }
    return channel.postMessage(message).then(
      (text) => {
        const reply = JSON.parse(text);
        if (reply.ok) return reply.value;
        throw fail(reply.code, reply.message);
      },
      (e) => { throw fail('failed', String(e && e.message ? e.message : e)); });
  };
  Object.defineProperty(window, '__TARVIX__', {
    value: Object.freeze({ invoke }), writable: false, configurable: false, enumerable: false,
  });
})();)JS";
  return kScript;
}

}  // namespace tarvix::framework
