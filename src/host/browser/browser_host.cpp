// The browser host: the game compiled to WebAssembly in a page. The screen is the PC's text
// mode drawn by the pixel display (pixels/pixel_display.h) into a canvas, the keys come from the page's keydown
// events through the physical-key table, the speaker is the tone renderer in an
// AudioWorklet, and the clocks are the page's.
//
// The game's line of control runs as on any other host and blocks in waitUntil: the wait
// unwinds the WebAssembly stack (Asyncify) and awaits a promise that the key handler or a
// timer at the deadline resolves, so the page sleeps between events like the terminal host
// does in select().
// The JavaScript inside EM_JS and EM_ASM is not C++: the formatter leaves this file alone.
// clang-format off
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "host/browser/browser_host.h"
#include "host/sound/heard_runs.h"
#include "host/host.h"
#include "host/keys/pc_keys.h"
#include "host/keys/pc_key.h"
#include "host/pixels/pixel_display.h"
#include "host/pixels/pixel_scale.h"
#include "host/screen/screen.h"

namespace {

PixelDisplay display;
bool fontLoaded = false;
// The picture at the canvas's size in device pixels (the page says it), scaled sharp.
ScaledPicture scaled;
int canvasWidth = 720, canvasHeight = 400;

// Which tones are heard end to end (heard_runs.h), as the audio device decides it.
HeardRuns heard;

}  // namespace

EM_JS(double, jsNow, (), { return performance.now(); });

// Milliseconds since local midnight, from the page's Date.
EM_JS(double, jsTimeOfDay, (), {
  const now = Date.now();
  const local = now - new Date(now).getTimezoneOffset() * 60000;
  return ((local % 86400000) + 86400000) % 86400000;
});

// Resolves after the delay (negative: none) or as soon as a key is queued. A key goes on in a
// message task, after the page's key handler has run to its end (it lets the sound start). A
// timer's line of control goes on in the timer's own task, but a timer set from a chain of
// timer callbacks is held to at least 4 ms: a shorter delay is set from a message task.
EM_ASYNC_JS(void, jsWait, (double delayMs), {
  if (!Module.zeltranChannel) {
    Module.zeltranChannel = new MessageChannel();
    Module.zeltranChannel.port1.onmessage = () => {
      const go = Module.zeltranGo;
      Module.zeltranGo = null;
      if (go) go();
    };
  }
  const later = (fn) => {
    Module.zeltranGo = fn;
    Module.zeltranChannel.port2.postMessage(0);
  };
  await new Promise((resolve) => {
    let timer = 0;
    const wake = () => {
      if (timer) clearTimeout(timer);
      Module.zeltranWake = null;
      later(resolve);
    };
    Module.zeltranWake = wake;
    const fire = () => {
      Module.zeltranWake = null;
      resolve();
    };
    if (delayMs >= 4) timer = setTimeout(fire, delayMs);
    else if (delayMs >= 0) later(() => { if (Module.zeltranWake === wake) timer = setTimeout(fire, delayMs); });
  });
});

EM_JS(void, jsPaint, (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  Module.zeltranPaint(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height, x, y, w, h);
});

// A tone as heard: following the tone before (after holding that one on for holdSteps steps
// of holdDivisor), or a run of its own from startMs.
EM_JS(void, jsTone, (double startMs, int follows, int holdSteps, int holdDivisor, int steps, int divisor), {
  Module.zeltranTone(startMs, !!follows, holdSteps, holdDivisor, steps, divisor);
});

EM_JS(void, jsSilence, (double atMs), { Module.zeltranSilence(atMs); });

// The screen's characters (code page 437), row after row, for the page's screen-reader text.
EM_JS(void, jsScreenText, (const std::uint8_t* codes, int columns), {
  if (Module.zeltranText) Module.zeltranText(HEAPU8.subarray(codes, codes + 25 * columns), columns);
});

EM_JS(void, jsEnded, (int status, const char* message), {
  Module.zeltranEnded(status, message ? UTF8ToString(message) : "");
});

namespace {

// Scales what changed in the picture to the canvas and hands the page those pixels.
void paint() {
  const DirtyRect changed = takeDirty(display);
  if (!display.started) return;
  const DirtyRect d = scalePicture(display.frame, changed, scaled, canvasWidth, canvasHeight);
  if (!d.empty()) jsPaint(scaled.rgba.data(), scaled.width, scaled.height, d.x, d.y, d.width, d.height);
}

// The characters of the screen as the page reads them out; only the codes, not the colours.
void sendText(const ScreenFrame& screen) {
  static std::uint8_t codes[screenRows * maxColumns];
  const int columns = std::clamp(screen.columns, 1, maxColumns);
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= columns; ++c) codes[(r - 1) * columns + c - 1] = screen.cells[r][c].code;
  jsScreenText(codes, columns);
}

}  // namespace

namespace host {

std::int64_t monotonicNanos() { return static_cast<std::int64_t>(jsNow() * 1e6); }

std::int64_t timeOfDayNanos() {
  const std::int64_t t = static_cast<std::int64_t>(jsTimeOfDay() * 1e6);
  return t < 0 ? 0 : t >= 86400 * 1000000000LL ? 86400 * 1000000000LL - 1 : t;
}

std::size_t readKeys(PcKey* out, std::size_t capacity) {
  return takeKeys(display, out, capacity);
}

void waitUntil(std::int64_t deadline) {
  for (;;) {
    const std::int64_t now = monotonicNanos();
    updateBlink(display, now);
    paint();
    if (display.keyCount > 0 || now >= deadline) return;
    const std::int64_t wake = std::min(deadline, nextChange(display, now));
    // Timers count whole milliseconds: the delay is rounded up, one timer per wait. The page's
    // timers fire a fraction of a millisecond after their time, so a wait for a tone's last
    // step (1.7 ms) still ends within it.
    jsWait(wake == noDeadline ? -1.0 : static_cast<double>((wake - now + 999999) / 1000000));
  }
}

void present(const ScreenFrame& screen, const ScreenDamage& damage) {
  presentScreen(display, screen, damage, monotonicNanos());
  paint();
  if (!damage.clean()) sendText(screen);
}

void toneQueued(std::int64_t runStart, std::int64_t beginStep, std::uint16_t steps,
                std::uint16_t divisor) {
  const std::int64_t start = runStart + stepOffsetNanos(beginStep);
  const HeardTone t = hearTone(heard, start, steps, divisor);
  jsTone(static_cast<double>(t.start) / 1e6, t.follows, t.holdSteps, t.holdDivisor, steps, divisor);
}

void toneSilence() {
  hearSilence(heard);
  jsSilence(static_cast<double>(monotonicNanos()) / 1e6);
}

}  // namespace host

extern "C" {

// The font file's bytes (uncompressed PSF), handed over by the page before the game starts.
// Returns 0, or a one-line reason.
EMSCRIPTEN_KEEPALIVE const char* zeltranSetFont(const std::uint8_t* data, int size) {
  static std::string error;
  if (!parsePsfFont(data, static_cast<std::size_t>(size), display.font, error)) return error.c_str();
  fontLoaded = true;
  return nullptr;
}

// The canvas has a new size in device pixels: the picture is scaled anew to fill it.
EMSCRIPTEN_KEEPALIVE void zeltranResize(int width, int height) {
  canvasWidth = std::clamp(width, 1, 7680);
  canvasHeight = std::clamp(height, 1, 4320);
  paint();
}

// A key went down in the page: its KeyboardEvent.code, the modifiers (1 Shift, 2 Ctrl, 4 Alt,
// 8 Caps Lock, 16 Num Lock) and the character the layout gives for it (0 for none).
EMSCRIPTEN_KEEPALIVE void zeltranKeyDown(const char* code, int modifiers, int character) {
  pckeys::Modifiers mods;
  mods.shift = modifiers & 1;
  mods.ctrl = modifiers & 2;
  mods.alt = modifiers & 4;
  mods.capsLock = modifiers & 8;
  mods.numLock = modifiers & 16;
  const PcKey key = pckeys::pcKeyFor(pckeys::usageForCode(code), mods, static_cast<char32_t>(character));
  if (!queueKey(display, key)) return;  // nobody reads: the game's own buffer fills long before
  EM_ASM({ if (Module.zeltranWake) Module.zeltranWake(); });
}

}  // extern "C"

namespace webhost {

bool fontReady() { return fontLoaded; }

void ended(int status, const char* message) { jsEnded(status, message); }

}  // namespace webhost
