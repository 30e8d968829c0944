#pragma once
// Physical keys to the keys of the PC keyboard. A key is named by its USB HID usage (keyboard
// page): SDL's scancodes are these numbers, and a browser's KeyboardEvent.code names them.
#include <cstdint>
#include <string_view>

#include "host/keys/pc_key.h"

namespace pckeys {

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// A few usages the hosts name themselves.
inline constexpr std::uint16_t usageEnter = 40;
inline constexpr std::uint16_t usageKeypadEnter = 88;

// The PC key for a key going down. character is what the keyboard layout gives for the key
// (Unicode, any case), or 0 to take the key's character on a US layout; letters take their
// case from Shift and Caps Lock, and Ctrl+letter follows the layout's letter. Alt+key gives
// the scan code of the key's place on the PC keyboard. Modifier keys, lock keys and unknown
// keys give a key with neither code nor scan code.
PcKey pcKeyFor(std::uint16_t usage, Modifiers mods, char32_t character = 0);

// The usage of a KeyboardEvent.code ("KeyA", "Digit1", "F1", "Numpad1", "Enter", ...); 0 for
// a code not known.
std::uint16_t usageForCode(std::string_view code);

}  // namespace pckeys
