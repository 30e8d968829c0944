// Physical keys with their modifiers to PC keys, and the browser's key names to usages.
#include <gtest/gtest.h>

#include "host/keys/pc_keys.h"

using pckeys::Modifiers;
using pckeys::pcKeyFor;
using pckeys::usageForCode;

namespace {

// The five flags are Shift, Ctrl, Alt, Caps Lock and Num Lock, in that order.
constexpr Modifiers none{};
constexpr Modifiers shift{true, false, false, false, false};
constexpr Modifiers ctrl{false, true, false, false, false};
constexpr Modifiers alt{false, false, true, false, false};
constexpr Modifiers caps{false, false, false, true, false};
// The two cancel each other for letters: the A key gives 'a' here, but 'A' with either one alone.
constexpr Modifiers capsShift{true, false, false, true, false};
constexpr Modifiers num{false, false, false, false, true};
// Shift undoes Num Lock on the keypad, so 8 becomes Up, scan code 72.
constexpr Modifiers numShift{true, false, false, false, true};

// A key that gives a character has only its code set. The scan code stays 0, so a result carrying
// both does not compare equal.
PcKey ch(std::uint8_t c) { return PcKey{c, 0, 0, false}; }
// A key without a character has code 0 and a scan code. The second argument is the number of a
// function key and stays the same under modifiers: F1 is 59 and Shift+F1 is 84, both with number
// 1.
PcKey ext(std::uint8_t s, std::uint8_t f = 0) { return PcKey{0, s, f, false}; }

struct Case {
  const char* what;
  // The key's place on the keyboard, not its letter: 20 is Q's place, yet it gives 'a' when the
  // layout reports that letter.
  std::uint16_t usage;
  Modifiers mods;
  // What the layout gives for the key, or 0 when nothing is reported, in which case the place and
  // the modifiers decide. Shift with usage 30 gives '!' for 0, but '1' when the layout reports
  // '1'. With Ctrl the reported letter decides too: 'z' at usage 28 gives 26.
  char32_t character;
  // An all-zero PcKey means that the press gives no key, as for Shift alone or Ctrl+1. Ctrl+Pause
  // has neither code nor scan code, only the break flag.
  PcKey expected;
};

}  // namespace

// The function keys show how scan codes shift: F1 to F10 run from 59 to 68, and F1 moves to 84, 94
// and 104 with Shift, Ctrl and Alt, while F11 starts a separate run at 133. Ctrl on the keypad
// overrides Num Lock, so 7 gives 119 either way. A character outside ASCII becomes its code page
// 437 code, such as 148 for ö; one that the page lacks gives no key rather than falling back to
// the letter at that place.
TEST(PcKeys, TheTable) {
  // clang-format off
  const Case cases[] = {
      {"F1", 58, none, 0, ext(59, 1)},
      {"Shift+F1", 58, shift, 0, ext(84, 1)},
      {"Ctrl+F1", 58, ctrl, 0, ext(94, 1)},
      {"Alt+F1", 58, alt, 0, ext(104, 1)},
      {"F5", 62, none, 0, ext(63, 5)},
      {"F10", 67, none, 0, ext(68, 10)},
      {"F11", 68, none, 0, ext(133, 11)},
      {"Shift+F12", 69, shift, 0, ext(136, 12)},
      {"Alt+F12", 69, alt, 0, ext(140, 12)},
      {"1", 30, none, 0, ch('1')},
      {"0", 39, none, 0, ch('0')},
      {"Shift+1", 30, shift, 0, ch('!')},
      {"Shift+1 on a French layout, which gives 1", 30, shift, U'1', ch('1')},
      {"keypad 7 with Num Lock", 95, num, 0, ch('7')},
      {"keypad 0 with Num Lock", 98, num, 0, ch('0')},
      {"keypad 8 without Num Lock: Up", 96, none, 0, ext(72)},
      {"keypad 8 with Num Lock and Shift: Up", 96, numShift, 0, ext(72)},
      {"keypad 5 without Num Lock", 93, none, 0, ext(76)},
      {"Ctrl+keypad 5", 93, ctrl, 0, ext(143)},
      {"Ctrl+keypad 7 with Num Lock: Ctrl+Home", 95, Modifiers{false, true, false, false, true}, 0, ext(119)},
      {"Ctrl+keypad 3: Ctrl+Page Down", 91, ctrl, 0, ext(118)},
      {"keypad /", 84, num, 0, ch('/')},
      {"Alt+keypad /", 84, alt, 0, ext(164)},
      {"Alt+keypad *", 85, alt, 0, ext(55)},
      {"Ctrl+keypad -", 86, ctrl, 0, ext(142)},
      {"Ctrl+Space", 44, ctrl, 0, ch(' ')},
      {"keypad . without Num Lock: Delete", 99, none, 0, ext(83)},
      {"Enter", 40, none, 0, ch(13)},
      {"keypad Enter", 88, num, 0, ch(13)},
      {"Ctrl+keypad 7, Num Lock or not: Ctrl+Home", 95, ctrl, 0, ext(119)},
      {"Ctrl+keypad 5", 93, Modifiers{false, true, false, false, true}, 0, ext(143)},
      {"Ctrl+keypad 0", 98, ctrl, 0, ext(146)},
      {"Alt+keypad 1: nothing until the code is composed", 89, alt, 0, PcKey{}},
      {"keypad /", 84, none, 0, ch('/')},
      {"Ctrl+keypad *", 85, ctrl, 0, ext(150)},
      {"Alt+keypad -", 86, alt, 0, ext(74)},
      {"Alt+keypad +", 87, alt, 0, ext(78)},
      {"Backspace", 42, none, 0, ch(8)},
      {"Esc", 41, none, 0, ch(27)},
      {"Tab", 43, none, 0, ch(9)},
      {"Shift+Tab", 43, shift, 0, ext(15)},
      {"Space", 44, none, 0, ch(' ')},
      {"Alt+Space", 44, alt, 0, ch(' ')},
      {"Up", 82, none, 0, ext(72)},
      {"Down", 81, none, 0, ext(80)},
      {"Left", 80, none, 0, ext(75)},
      {"Right", 79, none, 0, ext(77)},
      {"Home", 74, none, 0, ext(71)},
      {"End", 77, none, 0, ext(79)},
      {"Page Up", 75, none, 0, ext(73)},
      {"Page Down", 78, none, 0, ext(81)},
      {"Insert", 73, none, 0, ext(82)},
      {"Delete", 76, none, 0, ext(83)},
      {"Ctrl+Left", 80, ctrl, 0, ext(115)},
      {"a", 4, none, 0, ch('a')},
      {"Shift+a", 4, shift, 0, ch('A')},
      {"Caps Lock a", 4, caps, 0, ch('A')},
      {"Caps Lock Shift+a", 4, capsShift, 0, ch('a')},
      {"the layout's letter: A at Q's place (AZERTY)", 20, none, U'a', ch('a')},
      {"a browser's upper-case key with Shift", 4, shift, U'A', ch('A')},
      {"a layout's letter outside ASCII", 51, none, U'ö', ch(148)},
      {"Ctrl+A", 4, ctrl, 0, ch(1)},
      {"Ctrl+C", 6, ctrl, 0, ch(3)},
      {"Ctrl+Z", 29, ctrl, 0, ch(26)},
      {"Ctrl+Z at Y's place (QWERTZ)", 28, ctrl, U'z', ch(26)},
      {"Ctrl+[", 47, ctrl, 0, ch(27)},
      {"Ctrl+2", 31, ctrl, 0, ext(3)},
      {"Ctrl+1", 30, ctrl, 0, PcKey{}},
      {"Alt+Q", 20, alt, 0, ext(16)},
      {"Alt+A", 4, alt, 0, ext(30)},
      {"Alt+M", 16, alt, 0, ext(50)},
      {"Alt+1", 30, alt, 0, ext(120)},
      {"Alt+0", 39, alt, 0, ext(129)},
      {"Ctrl+Pause", 72, ctrl, 0, PcKey{0, 0, 0, true}},
      {"Pause", 72, none, 0, PcKey{}},
      {"left Shift alone", 225, shift, 0, PcKey{}},
      {"right Ctrl alone", 228, ctrl, 0, PcKey{}},
      {"Caps Lock", 57, none, 0, PcKey{}},
      {"Num Lock", 83, none, 0, PcKey{}},
      {"an unknown usage", 0, none, 0, PcKey{}},
      {"a usage past the table", 400, none, 0, PcKey{}},
      {"a character code page 437 lacks", 4, none, U'ą', PcKey{}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const PcKey k = pcKeyFor(c.usage, c.mods, c.character);
    // The casts print numbers; a one-byte field would otherwise go out as a character, and code 13
    // as a bare carriage return.
    EXPECT_EQ(k, c.expected) << c.what << ": got code " << int(k.code) << " scan " << int(k.scan)
                             << " function " << int(k.functionKey) << " break " << k.ctrlBreak;
  }
}

// Letters count up from KeyA at 4 to KeyZ at 29, and Digit0 follows Digit9, so it is 39 and not
// 29. Names must match exactly, including case, and function keys stop at F12; anything else gives
// usage 0, which pcKeyFor turns into no key.
TEST(PcKeys, BrowserKeyNames) {
  // clang-format off
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"KeyA", 4},       {"KeyZ", 29},          {"Digit1", 30},     {"Digit0", 39},
      {"F1", 58},        {"F12", 69},           {"Numpad1", 89},    {"Numpad0", 98},
      {"NumpadDecimal", 99}, {"NumpadEnter", 88}, {"Enter", 40},    {"Escape", 41},
      {"Backspace", 42}, {"ArrowUp", 82},       {"Pause", 72},      {"ShiftLeft", 225},
      {"F13", 0},        {"F0", 0},             {"Keya", 0},        {"", 0},
      {"Fx", 0},         {"Unidentified", 0},
  };
  // clang-format on
  for (const auto& [name, usage] : cases) EXPECT_EQ(usageForCode(name), usage) << name;
  // Through the table: what a browser reports for a few keys.
  EXPECT_EQ(pcKeyFor(usageForCode("F1"), {}), ext(59, 1));
  // Numpad3 needs Num Lock to be a digit: the same usage, 91, gives Ctrl+Page Down with Ctrl in
  // the table above.
  EXPECT_EQ(pcKeyFor(usageForCode("Numpad3"), num), ch('3'));
  // The keypad's Enter does not depend on Num Lock: it gives 13 here without it and in the table
  // with it.
  EXPECT_EQ(pcKeyFor(usageForCode("NumpadEnter"), {}), ch(13));
}
