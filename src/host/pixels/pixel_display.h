#pragma once
// The display that the pixel front ends (the window, the browser) share: the PC font, its own
// copy of the screen's cells kept from the damage of each present, the 720 x 400 picture of
// them, the blink clock, the rectangle of dots changed since the front end last showed the
// picture, the next moment the picture changes by itself, and the keys that went down and
// were not read yet. A front end is left with its events and its blitting.
#include <array>
#include <cstddef>
#include <cstdint>

#include "host/keys/pc_key.h"
#include "host/pixels/pc_font.h"
#include "host/pixels/pixel_render.h"
#include "host/screen/blink.h"
#include "host/screen/screen.h"

inline constexpr std::size_t pixelKeyCapacity = 256;

struct PixelDisplay {
  PcFont font;
  int columns = 80;
  ScreenCells cells{};    // what the picture shows, kept from the damage alone
  PixelFrame frame;       // the picture of the cells
  bool started = false;   // the first present has been drawn
  BlinkClock blink;       // from the first present on
  bool blinkOn = true;    // the phase the picture shows
  bool blinking = false;  // some cell looks different in the two phases
  DirtyRect dirty;        // dots changed since the last takeDirty
  std::array<PcKey, pixelKeyCapacity> keys{};
  std::size_t keyHead = 0, keyCount = 0;
};

// Takes a present at a moment (a monotonic time): the damaged cells into the display's copy
// (all of them the first time, after a change of width, or when the damage says so), the
// cells whose look changed repainted, and, when the blink phase has moved on meanwhile, the
// blinking ones too.
void presentScreen(PixelDisplay& d, const ScreenFrame& frame, const ScreenDamage& damage,
                   std::int64_t now);

// Brings the picture to the blink phase of a moment: repaints the cells whose look changes.
void updateBlink(PixelDisplay& d, std::int64_t now);

// The first moment from `now` on at which the picture changes by itself (the blink): `now`
// when it is already due, INT64_MAX when nothing on the screen blinks.
std::int64_t nextChange(const PixelDisplay& d, std::int64_t now);

// The dots changed since the last call (empty: none), and forgets them.
DirtyRect takeDirty(PixelDisplay& d);

// The key queue: oldest first. queueKey drops the key when the queue is full and says so.
bool queueKey(PixelDisplay& d, PcKey key);
std::size_t takeKeys(PixelDisplay& d, PcKey* out, std::size_t capacity);
