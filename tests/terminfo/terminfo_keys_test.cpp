// Every key capability that the terminfo database gives for a list of terminals decodes to the
// PC key that it names, read through the ncurses library for each terminal in turn: a table
// that the decoder's authors did not write.
#include <curses.h>
#include <term.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/keys/key_decoder.h"

static void PrintTo(const PcKey& k, std::ostream* os) {
  *os << "{" << int(k.code) << "," << int(k.scan) << "," << int(k.functionKey) << "}";
}

namespace {

// How a terminal numbers its function keys beyond F12.
// clang-format off
enum class Convention {
  Xterm,  // 12 a group: plain, Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift (kf13 is Shift+F1)
  Rxvt,   // kf11..kf20 are Shift+F1..F10 (kf11 and kf12 also F11 and F12, read as those),
          // kf21 and kf22 Shift+F11 and F12; kf23..kf44 the same 22 with Ctrl
};
// clang-format on

struct Terminal {
  const char* name;
  Convention convention;
};

// clang-format off
const Terminal terminals[] = {
    {"xterm", Convention::Xterm},           {"xterm-256color", Convention::Xterm},
    {"tmux-256color", Convention::Xterm},   {"screen-256color", Convention::Xterm},
    {"screen", Convention::Xterm},          {"rxvt-unicode-256color", Convention::Rxvt},
    {"rxvt", Convention::Rxvt},             {"linux", Convention::Rxvt},
    {"st-256color", Convention::Xterm},     {"alacritty", Convention::Xterm},
    {"foot", Convention::Xterm},            {"kitty", Convention::Xterm},
    {"xterm-kitty", Convention::Xterm},     {"vte-256color", Convention::Xterm},
    {"gnome-256color", Convention::Xterm},  {"konsole", Convention::Xterm},
    {"putty", Convention::Rxvt},            {"Eterm", Convention::Rxvt},
    {"mintty", Convention::Xterm},          {"ms-terminal", Convention::Xterm},
    {"iterm2", Convention::Xterm},
};
// clang-format on

constexpr int shift = 1, ctrl = 2, alt = 4;

// The PC's scan code of F1..F12 with modifiers (Alt wins over Ctrl over Shift).
PcKey functionKey(int n, int mods) {
  const int plain = n <= 10 ? 59 + n - 1 : 133 + n - 11;
  const int offset = n <= 10 ? ((mods & alt)     ? 45
                                : (mods & ctrl)  ? 35
                                : (mods & shift) ? 25
                                                 : 0)
                             : ((mods & alt)     ? 6
                                : (mods & ctrl)  ? 4
                                : (mods & shift) ? 2
                                                 : 0);
  return PcKey{0, static_cast<std::uint8_t>(plain + offset), static_cast<std::uint8_t>(n)};
}

// The PC key that kfN names in a convention.
PcKey namedFunctionKey(Convention c, int n) {
  if (c == Convention::Xterm) {
    constexpr int groups[] = {0, shift, ctrl, ctrl | shift, alt, alt | shift};
    return functionKey((n - 1) % 12 + 1, groups[(n - 1) / 12]);
  }
  int mods = 0;
  if (n > 22) {
    mods = ctrl;
    n -= 22;
  }
  if (n <= 12) return functionKey(n, mods);
  return functionKey(n - 10, mods | shift);
}

PcKey ext(int scan) { return PcKey{0, static_cast<std::uint8_t>(scan)}; }

// Cursor and editing keys: the plain capability, and xterm's extended ones for the modifiers
// (kUP is Shift+Up, kUP3 Alt+Up, kUP5 Ctrl+Up, ... up to 8, Ctrl+Alt+Shift).
struct EditingKey {
  const char* plainName;
  const char* extendedName;
  int plain, ctrlScan, altScan;
};
// clang-format off
const EditingKey editingKeys[] = {
    {"kcuu1", "kUP", 72, 141, 152},  {"kcud1", "kDN", 80, 145, 160},  {"kcub1", "kLFT", 75, 115, 155},
    {"kcuf1", "kRIT", 77, 116, 157}, {"khome", "kHOM", 71, 119, 151}, {"kend", "kEND", 79, 117, 159},
    {"kpp", "kPRV", 73, 132, 153},   {"knp", "kNXT", 81, 118, 161},   {"kich1", "kIC", 82, 146, 162},
    {"kdch1", "kDC", 83, 147, 163},
};
// clang-format on

struct Expected {
  std::string capability;
  bool hasKey;
  PcKey key;
};

std::vector<Expected> capabilities(Convention c) {
  std::vector<Expected> list;
  for (int n = 1; n <= 63; ++n) {
    const bool named = c == Convention::Xterm || n <= 44;
    list.push_back({"kf" + std::to_string(n), named, named ? namedFunctionKey(c, n) : PcKey{}});
  }
  for (const EditingKey& k : editingKeys) {
    list.push_back({k.plainName, true, ext(k.plain)});
    list.push_back({k.extendedName, true, ext(k.plain)});  // with Shift
    for (int m = 3; m <= 8; ++m) {
      const int mods = m - 1;  // xterm's parameter: 1 + Shift 1, Alt 2, Ctrl 4
      const int scan = (mods & 2) ? k.altScan : (mods & 4) ? k.ctrlScan : k.plain;
      list.push_back({k.extendedName + std::to_string(m), true, ext(scan)});
    }
  }
  list.push_back({"kcbt", true, ext(15)});
  list.push_back({"kbs", true, PcKey{8}});
  list.push_back({"kent", true, PcKey{13}});
  list.push_back({"kbeg", false, {}});  // the keypad's centre: no PC key
  return list;
}

// rxvt gives Ctrl+Shift+arrows the bytes that every terminal sends for the plain arrows in
// application mode (ESC O A..D): they are read as the arrows.
bool readAsPlainArrow(const Terminal& t, const std::string& capability) {
  if (t.convention != Convention::Rxvt || capability.back() != '6') return false;
  for (const char* arrow : {"kUP6", "kDN6", "kLFT6", "kRIT6"})
    if (capability == arrow) return true;
  return false;
}

TEST(TerminfoKeys, EveryKeyCapabilityDecodesToThePcKeyItNames) {
  int found = 0;
  for (const Terminal& t : terminals) {
    int error = 0;
    if (setupterm(t.name, 1, &error) != OK) continue;  // not in this database
    ++found;
    int checked = 0;
    for (const Expected& e : capabilities(t.convention)) {
      const char* s = tigetstr(e.capability.c_str());
      if (s == nullptr || s == reinterpret_cast<char*>(-1) || *s == '\0') continue;
      SCOPED_TRACE(std::string(t.name) + " " + e.capability);
      KeyDecoder d;
      std::vector<PcKey> keys;
      for (const char* p = s; *p; ++p) decodeByte(d, static_cast<std::uint8_t>(*p), keys);
      EXPECT_FALSE(decoderIncomplete(d)) << "held back";
      if (e.hasKey && readAsPlainArrow(t, e.capability) && std::strncmp(s, "\x1bO", 2) == 0) {
        EXPECT_EQ(keys.size(), 1u);
      } else if (e.hasKey) {
        EXPECT_EQ(keys, std::vector<PcKey>{e.key});
      } else {  // nothing, or the keypad's 5 from a terminal that gives kbeg its bytes
        EXPECT_LE(keys.size(), 1u);
        for (const PcKey& k : keys)
          EXPECT_TRUE(k == PcKey{} || k == PcKey{'5'}) << "a key that gives nothing";
      }
      ++checked;
    }
    EXPECT_GE(checked, 20) << t.name;
    del_curterm(cur_term);
  }
  EXPECT_GE(found, 10) << "the terminfo database lacks most terminals: is ncurses-term installed?";
}

}  // namespace
