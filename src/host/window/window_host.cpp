// The window: a 720 x 400 texture of the VGA text-mode picture, shown at the 4:3 shape of a PC
// monitor with black bars, scaled by nearest neighbour. The picture is repainted only where
// cells changed or blinking glyphs turned on or off, and the waits sleep in SDL's event wait
// until an event or the next blink toggle.
#include "host/window/window_host.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/screen/blink.h"
#include "host/host.h"
#include "host/native/front_end.h"
#include "host/native/process_end.h"
#include "host/keys/pc_keys.h"
#include "host/pixels/pixel_display.h"
#include "host/sound/speaker.h"

namespace {

struct Window {
  bool open = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  PixelDisplay display;
  bool audioStarted = false;
  bool closeRequested = false;  // the window's close button
};

Window w;

[[noreturn]] void hangUp() { throw ProgramExit{128 + SIGHUP, nullptr, SIGHUP}; }

// Requests to terminate (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are blocked in every thread but
// one, which waits for them and posts a quit event: that wakes the game's wait, which ends
// the program by the signal once the window and the speaker are closed. A signal ignored at
// start (nohup) stays ignored.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::atomic<int> endingSignal{0};
sigset_t watched;
sigset_t maskBefore;

void watchSignals() {
  for (;;) {
    int sig = 0;
    if (sigwait(&watched, &sig) != 0) continue;
    int none = 0;
    if (!endingSignal.compare_exchange_strong(none, sig)) continue;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
}

void installSignals() {
  static bool watching = false;
  if (watching) return;  // one watcher for the whole run
  sigemptyset(&watched);
  for (int sig : endingSignals) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    if (current.sa_handler != SIG_IGN) sigaddset(&watched, sig);
  }
  // Blocked before SDL, the audio device or the renderer start threads, which inherit it.
  pthread_sigmask(SIG_BLOCK, &watched, &maskBefore);
  try {
    std::thread(watchSignals).detach();
    watching = true;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
  }
}

// Where the picture goes in the window: the largest 4:3 rectangle that fits, narrowed to a
// whole multiple of 720 dots across when that is close, so that every dot is equally wide.
SDL_Rect contentRect() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(w.renderer, &width, &height);
  int fit = std::min(width, height * 4 / 3);
  const int whole = fit / frameWidth * frameWidth;
  if (whole > 0 && whole * 10 >= fit * 9) fit = whole;
  const int fitHeight = fit * 3 / 4;
  return SDL_Rect{(width - fit) / 2, (height - fitHeight) / 2, fit, fitHeight};
}

void show() {
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  const SDL_Rect to = contentRect();
  SDL_RenderCopy(w.renderer, w.texture, nullptr, &to);
  SDL_RenderPresent(w.renderer);
}

// Uploads what changed in the picture and shows it.
void blit() {
  const DirtyRect r = takeDirty(w.display);
  if (r.empty()) return;
  const SDL_Rect rect{r.x, r.y, r.width, r.height};
  SDL_UpdateTexture(
      w.texture, &rect,
      w.display.frame.rgba.data() + (static_cast<std::size_t>(r.y) * frameWidth + r.x) * 4,
      frameWidth * 4);
  // The window shows first with its first frame, not as an empty black box before it.
  if (SDL_GetWindowFlags(w.window) & SDL_WINDOW_HIDDEN) SDL_ShowWindow(w.window);
  show();
}

void toggleFullScreen() {
  const bool full = SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void keyDown(const SDL_KeyboardEvent& e) {
  const Uint16 mod = e.keysym.mod;
  const auto usage = static_cast<std::uint16_t>(e.keysym.scancode);
  const bool alt = mod & KMOD_ALT;
  if (alt && (usage == pckeys::usageEnter || usage == pckeys::usageKeypadEnter)) {
    if (!e.repeat) toggleFullScreen();
    return;  // the window's, never the game's
  }
  pckeys::Modifiers m;
  m.shift = mod & KMOD_SHIFT;
  m.ctrl = mod & KMOD_CTRL;
  m.alt = alt;
  m.capsLock = mod & KMOD_CAPS;
  m.numLock = mod & KMOD_NUM;
  // The layout's letter for the key (its case comes from Shift and Caps Lock); other keys
  // give their characters as on a US layout, since the unshifted key alone does not tell
  // what Shift makes of it.
  const SDL_Keycode k = SDL_GetKeyFromScancode(e.keysym.scancode);
  char32_t character = 0;
  if ((k >= 'a' && k <= 'z') || (k >= 0xC0 && k < 0x250 && !m.shift))
    character = static_cast<char32_t>(k);
  queueKey(w.display, pckeys::pcKeyFor(usage, m, character));
}

void handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: {
      // After the close button, or a request to terminate.
      if (w.closeRequested) hangUp();
      const int requested = endingSignal.load();
      const int sig = requested != 0 ? requested : SIGTERM;
      throw ProgramExit{128 + sig, nullptr, sig};
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        w.closeRequested = true;
        hangUp();
      }
      // Exposed, resized, shown again: the whole picture anew (not for focus, pointer, moves).
      if (w.display.started &&
          (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
           e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED))
        show();
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (w.display.started) {
        w.display.dirty = {0, 0, frameWidth, frameHeight};
        blit();
      }
      break;
    case SDL_KEYDOWN: keyDown(e.key); break;
    default: break;
  }
}

void pollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// The initial size: the largest whole multiple of 720 x 540 that fits the screen.
void initialSize(int& width, int& height) {
  int k = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    while (720 * (k + 1) <= usable.w && 540 * (k + 1) <= usable.h - 60) ++k;
  width = 720 * k;
  height = 540 * k;
}

void shutDown() {
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w.texture = nullptr;
  w.renderer = nullptr;
  w.window = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

std::size_t readKeys(PcKey* out, std::size_t capacity) {
  pollEvents();
  return takeKeys(w.display, out, capacity);
}

void waitUntil(std::int64_t deadline) {
  for (;;) {
    pollEvents();
    if (w.display.keyCount > 0) return;
    const std::int64_t now = host::monotonicNanos();
    updateBlink(w.display, now);
    blit();
    if (now >= deadline) return;
    const std::int64_t wake = std::min(deadline, nextChange(w.display, now));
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
  if (!loadPsfFont(fontPath, w.display.font, error)) return false;
  // Without a desktop to show it on, SDL would fall back to drivers that show nothing.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if ((!driver || !*driver) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error =
        "no display to open a window on (DISPLAY is not set); play in a terminal with --terminal";
    return false;
  }
  installSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "ZELTRAN");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  int width, height;
  initialSize(width, height);
  w.window =
      SDL_CreateWindow("ZELTRAN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  // No vsync: a present must not hold the game's timed steps for up to a frame.
  if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (w.renderer)
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                  frameWidth, frameHeight);
  if (!w.texture) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    shutDown();
    return false;
  }
  SDL_SetWindowMinimumSize(w.window, 360, 270);
  SDL_StopTextInput();
  const PcFont font = w.display.font;
  w.display = PixelDisplay{};
  w.display.font = font;
  w.audioStarted = false;
  w.closeRequested = false;
  w.open = true;
  native::useFrontEnd(&windowFrontEnd);
  return true;
}

void close() {
  if (!w.open) return;
  w.open = false;
  native::useFrontEnd(nullptr);
  speaker::stop();
  shutDown();
}

int finish(const ProgramExit& outcome) {
  close();
  return endProcess(outcome.message, outcome.signal, outcome.status);
}

int run(const char* name, const std::string& fontPath, ProgramExit (*body)()) {
  return runOnHost(
      name, [&](std::string& error) { return open(fontPath, error); }, close, finish, body);
}

}  // namespace windowhost
