/*
 * Holds the two page-side halves of the bridge as string constants. The page-world script numbers
 * each call, sends it as JSON in a tarvix:invoke event and keeps a settle function per id. The
 * channel script picks up that event, posts the text to the webkit message handler and answers
 * with a tarvix:reply event carrying the same id, which settles the matching promise. Pushed
 * events arrive as tarvix:event messages that list listener ids.
 */
#include "framework/bridge_script.h"

namespace tarvix::framework {

// If __TARVIX__ already exists the script does nothing. The object it defines is frozen,
// non-writable and non-configurable, so page code cannot swap invoke or listen.
std::string_view bridge_script() {
  // Calls and answers cross between the worlds as JSON text; refusals become
  // Errors carrying a `code` the page can read. Events arrive the same way and
  // go to the handlers that listen() registered, by listener id.
  static constexpr char kScript[] = R"JS((() => {
  if (window.__TARVIX__) return;
  const pending = new Map();
  let nextId = 1;
  const fail = (code, message) => Object.assign(new Error(message), { code });
  document.addEventListener('tarvix:reply', (event) => {
    let reply;
    try { reply = JSON.parse(event.detail); } catch { return; }
    const settle = pending.get(reply.id);
    if (!settle) return;
    pending.delete(reply.id);
    settle(reply);
  });
  const handlers = new Map();
  document.addEventListener('tarvix:event', (event) => {
    let message;
    try { message = JSON.parse(event.detail); } catch { return; }
    for (const id of message.listeners || []) {
      const handler = handlers.get(id);
      if (!handler) continue;
      try { handler({ event: message.event, id, payload: message.payload }); }
      catch (e) { setTimeout(() => { throw e; }); }
    }
  });
  const invoke = (command, args) => new Promise((resolve, reject) => {
    const id = nextId++;
    let message;
    try {
      message = JSON.stringify({ id, command: String(command), args: args === undefined ? {} : args });
    } catch (e) {
      reject(fail('invalid_args', 'the arguments cannot be sent: ' + e.message));
      return;
    }
    pending.set(id, (reply) => (reply.ok ? resolve(reply.value) : reject(fail(reply.code, reply.message))));
    document.dispatchEvent(new CustomEvent('tarvix:invoke', { detail: message }));
  });
  const listen = async (event, handler) => {
    if (typeof handler !== 'function') throw fail('invalid_args', 'listen needs a handler function');
    const id = await invoke('plugin:event|listen', { event });
    handlers.set(id, handler);
    return async () => {
      if (!handlers.delete(id)) return;
      await invoke('plugin:event|unlisten', { event, id });
    };
  };
  Object.defineProperty(window, '__TARVIX__', {
    value: Object.freeze({ invoke, listen }), writable: false, configurable: false, enumerable: false,
  });
})();)JS";
  // The array has static storage, so the returned view stays valid for the whole run.
  return kScript;
}

std::string_view bridge_channel_script() {
  // The reply's id is read back from the message itself. When the message does not parse, the id
  // stays null and the reply matches no pending call. A rejected post is answered with a failed
  // reply, so the caller's promise still settles.
  static constexpr char kScript[] = R"JS((() => {
  const channel = window.webkit.messageHandlers.tarvix;
  document.addEventListener('tarvix:invoke', (event) => {
    const message = event.detail;
    if (typeof message !== 'string') return;
    let id = null;
    try { id = JSON.parse(message).id; } catch {}
    const answer = (reply) => document.dispatchEvent(
      new CustomEvent('tarvix:reply', { detail: JSON.stringify(Object.assign(reply, { id })) }));
    channel.postMessage(message).then(
      (text) => answer(JSON.parse(text)),
      (e) => answer({ ok: false, code: 'failed', message: String(e && e.message ? e.message : e) }));
  });
})();)JS";
  return kScript;
}

}  // namespace tarvix::framework
