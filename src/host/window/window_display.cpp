/*
 * Explains why a window could not be opened, and ends the process when an open X11 window is lost.
 * noWindowReason and displayAnswers probe the sockets that DISPLAY or WAYLAND_DISPLAY point to,
 * with DISPLAY taking precedence when both are set. bareX and xConnection query an existing SDL
 * window and apply to X11 only. watchX leaves a name and a window id in file-wide variables for
 * the Xlib error handlers, so it has to run after the window is created.
 */
#include "host/window/window_display.h"

#include "host/native/process_end.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

const char* const orTerminal = ", or play in a terminal with --terminal";

// Whether something accepts a connection on the socket address within a second.
bool answers(int family, const sockaddr* address, socklen_t length) {
  const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, address, length) == 0;
  if (!ok && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // The socket also polls as writable when the connection has failed, so SO_ERROR has the final
    // word; a timeout makes poll return 0 and counts as no answer.
    ok = poll(&p, 1, 1000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
         error == 0;
  }
  close(fd);
  return ok;
}

bool unixAnswers(const std::string& path, bool abstract) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::size_t at = abstract ? 1 : 0;
  if (path.size() + at >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path + at, path.data(), path.size());
  // An abstract name starts with a zero byte and its length is exact; a filesystem path counts its
  // terminator instead. For the 17 characters of /tmp/.X11-unix/X0 both forms add 18 to the
  // offset.
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at +
                                                  path.size() + (abstract ? 0 : 1));
  return answers(AF_UNIX, reinterpret_cast<const sockaddr*>(&a), length);
}

// Whether an X server listens at a DISPLAY value ([host]:number[.screen]).
bool xServerAnswers(const std::string& display) {
  // The last colon splits host from number, so a host may itself contain colons. With host:10.0,
  // atoi stops at the dot and gives 10, hence TCP port 6010 below.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const int number = std::atoi(display.c_str() + colon + 1);
  if (host.empty() || host == "unix" || host.front() == '/') {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return unixAnswers(path, true) || unixAnswers(path, false);
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
    return false;
  bool ok = false;
  // A name can resolve to several addresses; they are tried in order, up to a second each, until
  // one answers.
  for (addrinfo* a = found; a && !ok; a = a->ai_next)
    ok = answers(a->ai_family, a->ai_addr, a->ai_addrlen);
  freeaddrinfo(found);
  return ok;
}

std::string waylandPath(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return std::string(runtime ? runtime : "") + "/" + name;
}

}  // namespace

namespace windowhost {

// Meant for use after opening a window has failed: a server that does answer is therefore reported
// as having refused.
std::string noWindowReason() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string display = x ? x : "", compositor = wayland ? wayland : "";
  if (display.empty() && compositor.empty())
    return std::string(
               "no display to open a window on (DISPLAY is not set): set DISPLAY to "
               "your desktop's display") +
           orTerminal;
  if (!display.empty()) {
    if (!xServerAnswers(display))
      return "no X server answers at DISPLAY=" + display + ": set DISPLAY to your desktop's" +
             " display" + orTerminal;
    return "the X server at DISPLAY=" + display +
           " refused the connection (not authorized): run the game as the desktop's user or" +
           " set XAUTHORITY" + orTerminal;
  }
  if (!unixAnswers(waylandPath(compositor), false))
    return "no Wayland compositor answers at WAYLAND_DISPLAY=" + compositor +
           ": set WAYLAND_DISPLAY or DISPLAY to your desktop's display" + orTerminal;
  return "the Wayland compositor at WAYLAND_DISPLAY=" + compositor + " refused the window" +
         orTerminal;
}

bool displayAnswers() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (x && *x) return xServerAnswers(x);
  return wayland && *wayland && unixAnswers(waylandPath(wayland), false);
}

bool bareX(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL compares this version with its own before filling the structure, so it must be set before
  // the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  // A window manager names its own window in this property of the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  // With only_if_exists True, None means that no client has ever created the atom, so no window
  // manager can have set the property.
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const bool present =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &left, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return !present;
}

int xConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

namespace {

const char* xName = "zeltran";
::Window xWindow = 0;

[[noreturn]] void hungUp(const char* what) {
  std::fprintf(stderr, "%s: %s\n", xName, what);
  std::fflush(stderr);
  dieBy(SIGHUP);
  // Reached only if dieBy returns; the status is then 129, the shell's convention for SIGHUP.
  _exit(128 + SIGHUP);
}

int lostConnection(Display*) { hungUp("the connection to the X display was lost"); }

int xError(Display*, XErrorEvent* e) {
  if (e->error_code == BadWindow && e->resourceid == xWindow)
    hungUp("the window was destroyed by another program");
  return 0;  // others are SDL's to see to, not a reason to end
}

}  // namespace

void watchX(SDL_Window* window, const char* name) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Only the pointer is kept, so the string must outlive the handlers. Both variables are set
  // before the handlers that read them are installed.
  xName = name;
  xWindow = info.info.x11.window;
  XSetIOErrorHandler(lostConnection);
  XSetErrorHandler(xError);
}

}  // namespace windowhost
