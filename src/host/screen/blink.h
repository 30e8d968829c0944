#pragma once
// The blink of the PC's text mode, as every display shows it: each phase lasts 16 frames at
// 70 Hz, and the first phase, from the display's first frame on, shows the blinking glyphs.
#include <cstdint>

inline constexpr std::int64_t blinkPhaseNanos = 228'571'429;

struct BlinkClock {
  std::int64_t origin = 0;  // monotonic time of the display's first frame
};

// Whether blinking glyphs show at a moment.
inline bool blinkShownAt(const BlinkClock& b, std::int64_t now) {
  return ((now - b.origin) / blinkPhaseNanos) % 2 == 0;
}

// The first moment after `now` at which the phase changes.
inline std::int64_t nextBlinkToggle(const BlinkClock& b, std::int64_t now) {
  return b.origin + ((now - b.origin) / blinkPhaseNanos + 1) * blinkPhaseNanos;
}
