// The window: the event source and the blitter over the pixel display (pixels/). The picture
// is scaled sharp (pixels/pixel_scale.h) to the largest 4:3 rectangle that fits the window,
// with black bars, and only where it changed; that rectangle alone is copied into the window's
// own surface and sent to the display. No renderer: the picture is already at its size, and a
// GPU or software rasteriser woken for each change would only copy it. The waits sleep in
// SDL's event wait until an event or the picture's next change; on X11 in poll() on the
// server's connection itself. Events are taken from the display only when it can have sent any
// (see displayMayHaveSent): the game looks for keys several times at each of its wakes, and
// SDL's taking of events runs through SDL, Xlib and a dozen system calls or so each time, even
// when there are none, on caches gone cold while the program slept.
#include "host/window/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/screen/blink.h"
#include "host/host.h"
#include "host/native/front_end.h"
#include "host/native/process_end.h"
#include "host/keys/key_flood.h"
#include "host/keys/pc_keys.h"
#include "host/pixels/pixel_display.h"
#include "host/pixels/pixel_scale.h"
#include "host/window/window_display.h"
#include "host/window/window_keys.h"
#include "host/window/window_signals.h"
#include "window_icon.h"  // made by tools/make_icon at build time
#include "host/sound/speaker.h"

namespace {

struct Window {
  bool open = false;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window's surface the picture was last put in (SDL's)
  bool resend = true;              // the whole surface is to be drawn and sent again
  PixelDisplay display;
  KeyFlood flood;  // the pace of the keys, to tell a flood (a program typing) from typing
  ScaledPicture scaled;
  SDL_Rect content{};  // where the picture goes in the window
  bool audioStarted = false;
  bool closeRequested = false;  // the window's close button
  bool coverFull = false;       // full screen as a borderless window over the whole display
  SDL_Rect windowed{};          // where the window was before that
  int xConnection = -1;         // to the X server; -1 on another display system
  bool mustPump = true;         // SDL may have read events off the connection since the last pump
  std::int64_t lastPump = 0;
};

Window w;
const char* programName = "zeltran";

// However quiet the display, SDL's events are taken at least this often when the game looks for
// keys, for SDL's own housekeeping on its timers (focus changes it defers, the screen saver).
constexpr std::int64_t pumpAtLeastEveryNanos = 1'000'000'000;

// No larger than an 8K screen: X servers and renderers fail on pictures past their limits.
constexpr int maxWidth = 7680, maxHeight = 4320;

// Copies a rectangle of the scaled picture into the surface, at the picture's place there.
void copyScaled(SDL_Surface* surface, const DirtyRect& r) {
  auto* to = static_cast<std::uint8_t*>(surface->pixels) +
             static_cast<std::size_t>(w.content.y + r.y) * static_cast<std::size_t>(surface->pitch) +
             static_cast<std::size_t>(w.content.x + r.x) * surface->format->BytesPerPixel;
  SDL_ConvertPixels(
      r.width, r.height, SDL_PIXELFORMAT_ABGR8888,
      w.scaled.rgba.data() + (static_cast<std::size_t>(r.y) * w.scaled.width + r.x) * 4,
      w.scaled.width * 4, surface->format->format, to, surface->pitch);
}

// Scales what changed in the picture to the window's present size, puts it in the window's
// surface and sends that rectangle to the display; everything after a new surface (a new
// size) or when the display lost the window's contents (exposed, shown again).
void blit() {
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(w.window, &width, &height);
  // Until it is back within its largest size: no surface is made at the other.
  if (width > maxWidth || height > maxHeight) return;
  SDL_Surface* surface = SDL_GetWindowSurface(w.window);
  if (!surface) throw ProgramExit{1, "cannot make the window's picture", 0};
  if (surface != w.surface) {
    w.resend = true;  // made anew (SDL drops it at each new size)
    w.mustPump = true;
  }
  w.surface = surface;
  const DirtyRect fit = fitFourThree(surface->w, surface->h);
  w.content = SDL_Rect{fit.x, fit.y, fit.width, fit.height};
  const DirtyRect r =
      scalePicture(w.display.frame, takeDirty(w.display), w.scaled, fit.width, fit.height);
  if (!w.resend && r.empty()) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    w.resend = true;  // the change is in the scaled picture: all of it at the next try
    return;
  }
  if (w.resend) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    copyScaled(surface, {0, 0, fit.width, fit.height});
  } else {
    copyScaled(surface, r);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // The window shows first with its first frame, not as an empty black box before it.
  if (SDL_GetWindowFlags(w.window) & SDL_WINDOW_HIDDEN) SDL_ShowWindow(w.window);
  // Sent, and SDL waits for the server's reply, reading the events that came before it.
  w.mustPump = true;
  if (w.resend) {
    SDL_UpdateWindowSurface(w.window);
  } else {
    const SDL_Rect rect{w.content.x + r.x, w.content.y + r.y, r.width, r.height};
    SDL_UpdateWindowSurfaceRects(w.window, &rect, 1);
  }
  w.resend = false;
}

// The whole picture sent again: the display lost what the window showed.
void show() {
  w.resend = true;
  blit();
}

// Full screen through the window manager where there is one; on a bare X server (a kiosk),
// where nobody acts on the request, the window covers the display itself, borderless, and
// goes back to where it was.
void toggleFullScreen() {
  if (w.coverFull) {
    w.coverFull = false;
    SDL_SetWindowBordered(w.window, SDL_TRUE);
    SDL_SetWindowSize(w.window, w.windowed.w, w.windowed.h);
    SDL_SetWindowPosition(w.window, w.windowed.x, w.windowed.y);
  } else if (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(w.window, 0);
  } else if (windowhost::bareX(w.window)) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w.window)), &bounds) != 0)
      return;
    SDL_GetWindowPosition(w.window, &w.windowed.x, &w.windowed.y);
    SDL_GetWindowSize(w.window, &w.windowed.w, &w.windowed.h);
    w.coverFull = true;
    SDL_SetWindowBordered(w.window, SDL_FALSE);
    SDL_SetWindowPosition(w.window, bounds.x, bounds.y);
    SDL_SetWindowSize(w.window, bounds.w, bounds.h);
  } else {
    SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  show();
}

void keyDown(const SDL_KeyboardEvent& e) {
  const Uint16 mod = e.keysym.mod;
  const auto usage = static_cast<std::uint16_t>(e.keysym.scancode);
  const bool alt = mod & KMOD_ALT;
  if (alt && (usage == pckeys::usageEnter || usage == pckeys::usageKeypadEnter)) {
    if (!e.repeat) toggleFullScreen();
    return;  // the window's, never the game's
  }
  PcKey key = windowhost::pcKeyOf(e);
  judgeKey(w.flood, key, host::monotonicNanos());
  queueKey(w.display, key);
}

void handle(const SDL_Event& e) {
  w.mustPump = true;  // what is done for an event may talk to the display
  switch (e.type) {
    case SDL_QUIT: {
      // After a request to terminate, or the close button; from elsewhere, as SIGTERM.
      if (windowhost::requestedSignal() == 0 && w.closeRequested) throw ProgramExit{};
      windowhost::endBySignal(SIGTERM);
      break;
    }
    case SDL_WINDOWEVENT:
      // The close button: the player's way out, as Space on the level screen.
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        w.closeRequested = true;
        throw ProgramExit{};
      }
      // Resized: the picture scaled anew. Exposed, shown again: shown again (not for focus,
      // pointer, moves).
      // Made larger than the largest size it allows (a bare X server applies any size):
      // back to that size before anything is drawn at the other.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
          (e.window.data1 > maxWidth || e.window.data2 > maxHeight)) {
        SDL_SetWindowSize(w.window, std::min(e.window.data1, maxWidth),
                          std::min(e.window.data2, maxHeight));
        break;
      }
      if (w.display.started &&
          (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
           e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED))
        show();
      break;
    case SDL_KEYDOWN: keyDown(e.key); break;
    default: break;
  }
}

// Whether the display can have sent anything that SDL has not taken: a call into SDL since its
// last pump that talked to the server (one that waits for a reply reads the events that came
// before it into Xlib's queue, where the connection no longer shows them), the connection seen
// readable (or hung up) by the last sleep, or a second gone by. The connection itself is looked
// at only where the program sleeps (sleepOnDisplay): what comes while the game works between two
// waits is taken as its next wait begins, as if it had come those microseconds later, and the
// game's several looks for keys at each wake cost nothing.
bool displayMayHaveSent(std::int64_t now) {
  return w.xConnection < 0 || w.mustPump || now - w.lastPump >= pumpAtLeastEveryNanos;
}

// SDL's events taken and handled, when there can be any. SDL's queue also holds what other
// threads post to it: the signal watcher's quit (whose request endBySignal takes first) and the
// audio devices' comings and goings (not the game's): taken at the next pump.
void pollEvents() {
  const std::int64_t now = host::monotonicNanos();
  if (!displayMayHaveSent(now)) return;
  w.mustPump = false;
  w.lastPump = now;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
}

// The initial size: the largest whole multiple of the 400 dot rows, at 4:3, that fits the
// screen's work area with room for a title bar.
void initialSize(int& width, int& height) {
  int k = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    while (400 * (k + 1) <= usable.h - 40 && (1600 * (k + 1) + 2) / 3 <= usable.w) ++k;
  height = 400 * k;
  width = (1600 * k + 2) / 3;
}

void shutDown() {
  if (w.window) SDL_DestroyWindow(w.window);  // its surface with it
  w.window = nullptr;
  w.surface = nullptr;
  w.scaled = ScaledPicture{};
  w.xConnection = -1;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

// Sleeps until the X server sends something, a request to terminate comes, or `nanos` have
// passed (noDeadline: no limit). The connection seen readable (or failing) makes the next look
// for events pump them.
void sleepOnDisplay(std::int64_t nanos) {
  pollfd p[2] = {{w.xConnection, POLLIN, 0}, {windowhost::requestDescriptor(), POLLIN, 0}};
  timespec limit{static_cast<time_t>(nanos / 1'000'000'000), static_cast<long>(nanos % 1'000'000'000)};
  const int ready =
      ppoll(p, p[1].fd >= 0 ? 2 : 1, nanos == host::noDeadline ? nullptr : &limit, nullptr);
  if (ready < 0 || p[0].revents != 0) w.mustPump = true;
  if (ready > 0 && (p[1].revents & POLLIN)) {
    char drained[16];
    while (read(p[1].fd, drained, sizeof drained) > 0) {
    }
  }
}

std::size_t readKeys(PcKey* out, std::size_t capacity) {
  windowhost::endBySignal();
  pollEvents();
  return takeKeys(w.display, out, capacity);
}

void waitUntil(std::int64_t deadline) {
  for (;;) {
    windowhost::endBySignal();
    pollEvents();
    if (w.display.keyCount > 0) return;
    const std::int64_t now = host::monotonicNanos();
    updateBlink(w.display, now);
    blit();
    if (now >= deadline) {
      // A game running behind its deadlines may not sleep for a while: look at the connection
      // here too, so that its keys are not held back until the next sleep.
      if (w.xConnection >= 0 && !w.mustPump) sleepOnDisplay(0);
      return;
    }
    const std::int64_t wake = std::min(deadline, nextChange(w.display, now));
    if (w.xConnection >= 0) {
      // Not while SDL may hold events that the connection no longer shows, or requests not
      // sent yet: the next pass takes them first (and sends those).
      if (!w.mustPump) sleepOnDisplay(wake == host::noDeadline ? wake : wake - now);
      continue;
    }
    SDL_Event e;
    int got;
    if (wake == host::noDeadline) {
      got = SDL_WaitEvent(&e);
    } else {
      // Rounded up: waking early would only mean waiting again.
      const std::int64_t ms = std::min<std::int64_t>((wake - now + 999999) / 1000000, 1000000);
      got = SDL_WaitEventTimeout(&e, static_cast<int>(ms));
    }
    if (got) handle(e);
  }
}

void present(const ScreenFrame& frame, const ScreenDamage& damage) {
  windowhost::endBySignal();
  presentScreen(w.display, frame, damage, host::monotonicNanos());
  blit();
  // The audio device opens after the first frame, so that it never delays it.
  if (!w.audioStarted) {
    w.audioStarted = true;
    speaker::start();
  }
}

const FrontEnd windowFrontEnd{readKeys, waitUntil, present};

}  // namespace

namespace windowhost {

bool open(const std::string& fontPath, std::string& error) {
  if (w.open) return true;
  if (!findPcFont(fontPath, w.display.font, error)) return false;
  windowhost::watchSignals();
  // Only the drivers that show a window to a person: SDL would otherwise fall back to ones
  // that show nothing and run on unseen.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "ZELTRAN");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The libraries' own lines about a display they could not reach are not the player's: the
  // one line said is ours.
  std::fflush(stderr);
  const int savedErr = dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedErr >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // A server that answers and still failed the start may only have been too busy to take the
  // connection: two more tries, a moment apart, well within the two seconds a refusal takes.
  for (int retry = 1; !videoUp && retry <= 2 && windowhost::displayAnswers(); ++retry) {
    SDL_Delay(static_cast<Uint32>(150 * retry));
    videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (savedErr >= 0 && null >= 0) dup2(savedErr, STDERR_FILENO);
  if (savedErr >= 0) ::close(savedErr);
  if (null >= 0) ::close(null);
  if (!videoUp) {
    error = windowhost::noWindowReason();
    SDL_Quit();
    return false;
  }
  // On X11 the window's surface goes to the server as it is (in shared memory where it can),
  // not through a texture of a renderer that SDL would otherwise make for it.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int width, height;
  initialSize(width, height);
  w.window =
      SDL_CreateWindow("ZELTRAN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!w.window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    shutDown();
    return false;
  }
  // The icon of the desktop's menu entry on the window itself.
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<unsigned char*>(windowIcon), windowIconSize, windowIconSize, 32,
          windowIconSize * 4, SDL_PIXELFORMAT_ABGR8888)) {
    SDL_SetWindowIcon(w.window, icon);
    SDL_FreeSurface(icon);
  }
  SDL_SetWindowMinimumSize(w.window, 360, 270);
  SDL_SetWindowMaximumSize(w.window, maxWidth, maxHeight);
  windowhost::watchX(w.window, programName);
  w.xConnection = windowhost::xConnection(w.window);
  w.mustPump = true;
  SDL_StartTextInput();
  const PcFont font = w.display.font;
  w.display = PixelDisplay{};
  w.display.font = font;
  w.surface = nullptr;
  w.resend = true;
  w.audioStarted = false;
  w.closeRequested = false;
  w.coverFull = false;
  w.open = true;
  native::useFrontEnd(&windowFrontEnd);
  return true;
}

void close() {
  if (!w.open) return;
  w.open = false;
  native::useFrontEnd(nullptr);
  // The window first: SDL then ends on the speaker's thread, which frees what SDL keeps for
  // that thread (it would otherwise be left behind when the thread ends).
  shutDown();
  speaker::stop();
}

int finish(const ProgramExit& outcome) {
  close();
  return endProcess(outcome.message, outcome.signal, outcome.status);
}

int run(const char* name, const std::string& fontPath, ProgramExit (*body)()) {
  programName = name;
  return runOnHost(
      name, [&](std::string& error) { return open(fontPath, error); }, close, finish, body);
}

}  // namespace windowhost
