/*
 * Finds and closes top-level X windows for desktop tests. Each call opens its own connection to
 * the display, lists the root window's direct children, and passes those whose title and
 * _NET_WM_PID both match to a visitor. `find_window` reports the size of a viewable match.
 * `close_window` sends each match a WM_DELETE_WINDOW client message.
 */
#include "support/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>

namespace tarvix::testing {
namespace {

long window_pid(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long items;
  unsigned long left;
  unsigned char* data = nullptr;
  long pid = -1;
  // One 32-bit CARDINAL item is requested, and Xlib returns format-32 data as an array of `long`,
  // so the value is read as a `long`; -1 means the property is missing or malformed.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &items, &left, &data) == Success &&
      data && items == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data) XFree(data);
  return pid;
}

// Calls `visit` for every top-level window with this title and owner.
void each_window(const std::string& title, int pid,
                 const std::function<void(Display*, Window)>& visit) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  Window root_return;
  Window parent;
  Window* children = nullptr;
  unsigned count = 0;
  // Only direct children of the root window are examined; windows deeper in the tree are never
  // matched.
  if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name) {
        if (title == name && window_pid(display, children[i]) == pid) visit(display, children[i]);
        XFree(name);
      }
    }
    if (children) XFree(children);
  }
  // The flush sends any client messages queued by the visitor before the connection is closed.
  XFlush(display);
  XCloseDisplay(display);
}

}  // namespace

std::optional<std::pair<int, int>> find_window(const std::string& title, int pid) {
  std::optional<std::pair<int, int>> found;
  each_window(title, pid, [&found](Display* display, Window window) {
    XWindowAttributes attrs;
    // Unmapped matches are ignored; if several viewable windows match, the last one visited
    // decides the size.
    if (XGetWindowAttributes(display, window, &attrs) && attrs.map_state == IsViewable) {
      found = std::make_pair(attrs.width, attrs.height);
    }
  });
  return found;
}

bool close_window(const std::string& title, int pid) {
  bool sent = false;
  each_window(title, pid, [&sent](Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Once any send succeeds, `sent` stays true; a non-zero result only means the event was sent,
    // not that the window has closed.
    sent = XSendEvent(display, window, False, NoEventMask, &event) != 0 || sent;
  });
  return sent;
}

}  // namespace tarvix::testing
