#pragma once
// One key going down, as the PC keyboard reports it. What every host hands the game.
#include <cstdint>

struct PcKey {
  std::uint8_t code = 0;         // the character code (code page 437); 0 for a key without one
  std::uint8_t scan = 0;         // with code 0: the extended scan code (F1 59, Up 72, ...);
                                 // code 0 and scan 0: a key that went down and gives nothing
  std::uint8_t functionKey = 0;  // 1..12 for F1..F12 whatever Shift, Ctrl or Alt; else 0
  bool ctrlBreak = false;        // Ctrl+Break: the program ends with "*Break*"
  friend bool operator==(const PcKey&, const PcKey&) = default;
};
