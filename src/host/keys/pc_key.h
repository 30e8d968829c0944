#pragma once
// One key going down, as the PC keyboard reports it. What every host hands the game.
#include <cstdint>

// The PC's keyboard buffer held this many keys; keys typed while it was full were refused.
inline constexpr int pcBufferKeys = 15;

struct PcKey {
  std::uint8_t code = 0;         // the character code (code page 437); 0 for a key without one
  std::uint8_t scan = 0;         // with code 0: the extended scan code (F1 59, Up 72, ...);
                                 // code 0 and scan 0: a key that went down and gives nothing
  std::uint8_t functionKey = 0;  // 1..12 for F1..F12 whatever Shift, Ctrl or Alt; else 0
  bool ctrlBreak = false;        // Ctrl+Break: the program ends with "*Break*"
  bool flood = false;  // came in a flood (a paste, or faster than anyone types): the keyboard
                       // keeps such keys only while its type-ahead holds fewer than the PC's
                       // 15, and drops those waiting when an Esc comes
  std::uint8_t floodBefore = 0;  // on the first flood key after typing: the keys that went
                                 // down just before it and came in the same flood
  friend bool operator==(const PcKey&, const PcKey&) = default;
};
