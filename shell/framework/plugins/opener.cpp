/*
 * Lets the page open outside addresses with the system's handler, in two steps. The page script
 * catches qualifying link clicks, cancels them and invokes open_url with the resolved href.
 * open_url then checks the address with is_openable_url before passing it to the native side's
 * open_external. reveal_item_in_dir takes an absolute path, checks that it exists, and asks the
 * native side to reveal its normalized form. Each refusal picks an error code: invalid_args for a
 * bad argument, not_permitted for a scheme outside the list, failed when the native side is absent
 * or declines.
 */
#include "framework/plugins/opener.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "framework/native_ui.h"
#include "framework/path_ops.h"
#include "framework/plugins/args.h"

namespace tarvix::framework::plugins {
namespace {

// A left click the page has not handled, without Meta or Alt, on a link whose
// target (or the base element's) is _blank or with Ctrl or Shift held, to an
// http, https, mailto or tel address.
constexpr char kPageScript[] = R"JS((() => {
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((n) => n instanceof HTMLAnchorElement || n instanceof HTMLAreaElement);
    if (!link || !link.href) return;
    const base = document.querySelector('base[target]');
    const target = link.target || (base ? base.target : '');
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return; }
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    window.__TARVIX__.invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();)JS";

}  // namespace

// Example: "MAILTO:a@b" has its colon at 6, scheme "MAILTO" starts with a letter, lowercases to
// "mailto" and matches; "localhost" (no colon), ":x" (empty scheme) and "1a:" (digit first) all
// return false.
bool is_openable_url(std::string_view url) {
  const auto colon = url.find(':');
  // Rejecting colon 0 guarantees a non-empty scheme, so scheme.front() below is valid.
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme(url.substr(0, colon));
  // The cast avoids passing a negative char to isalpha, which is undefined.
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return false;
  std::ranges::transform(scheme, scheme.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "mailto", "tel"};
  // The whole scheme must equal an entry, so "httpsx:" or "http2:" fail.
  return std::ranges::find(kSchemes, scheme) != kSchemes.end();
}

Plugin opener() {
  Plugin p{"opener", kPageScript, {}};
  p.commands["open_url"] = [](Invocation call, Reply reply) {
    const auto url = call.args.find("url");
    if (url == call.args.end() || !url->is_string()) {
      return reply(CommandResult::error("invalid_args", "open_url needs a url"));
    }
    // The permission scope already limits the schemes; this keeps the
    // command safe on its own.
    if (!is_openable_url(url->get<std::string>())) {
      return reply(CommandResult::error("not_permitted", "this address may not be opened"));
    }
    // A missing native side and a handler that would not start give the same failure.
    if (!call.native || !call.native->open_external(url->get<std::string>())) {
      return reply(CommandResult::error("failed", "the default handler could not be started"));
    }
    reply(CommandResult::success());
  };
  p.commands["reveal_item_in_dir"] = [](Invocation call, Reply reply) {
    const auto path = args::text(call.args, "path");
    // Relative paths are refused before touching the filesystem.
    if (!path || !paths::is_absolute(*path)) {
      return reply(args::invalid("reveal_item_in_dir needs an absolute path"));
    }
    // The error_code overload keeps exists from throwing; an error such as denied access yields
    // false and is reported as not existing.
    std::error_code error;
    if (!std::filesystem::exists(*path, error)) {
      return reply(CommandResult::error("failed", *path + " does not exist"));
    }
    // Existence is tested on the path as given, while the native side receives its normalized
    // form.
    if (!call.native || !call.native->reveal(paths::normalize(*path))) {
      return reply(CommandResult::error("failed", "the file manager could not be started"));
    }
    reply(CommandResult::success());
  };
  return p;
}

}  // namespace tarvix::framework::plugins
