// The PC colours on the terminal (see terminal_colours.h).
#include "host/terminal/terminal_colours.h"

#include <cstdlib>
#include <cstring>

namespace termdisplay {

namespace {

// The PC's palette, 0xRRGGBB. Black is sent as 1,1,1: the direct descriptions send values
// below 8 as palette indices, and the terminal's own black may be a dark grey.
constexpr int pcRgb[16] = {0x010101, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The PC's colour order (blue first) in the terminal's order (red first), for 8 and 16 colours.
constexpr short ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int directColours = 0x1000000;

}  // namespace

bool environmentSaysDirect() {
  const char* value = std::getenv("COLORTERM");
  return value != nullptr &&
         (std::strcmp(value, "truecolor") == 0 || std::strcmp(value, "24bit") == 0);
}

std::string directVariant(const std::string& type) {
  if (type.empty() || type.find("-direct") != std::string::npos) return "";
  if (type == "xterm-kitty") return "kitty-direct";
  std::string base = type;
  for (const char* suffix : {"-256color", "-88color", "-16color", "-color"}) {
    const std::size_t at = base.rfind(suffix);
    if (at != std::string::npos && at + std::strlen(suffix) == base.size()) {
      base.erase(at);
      break;
    }
  }
  return base + "-direct";
}

Colours setUpColours() {
  Colours colours;
  for (int i = 0; i < 16; ++i) colours.attributes[i] = (i >= 8) ? A_BOLD : A_NORMAL;
  if (!has_colors() || start_color() != OK || COLOR_PAIRS < 18) return colours;
  colours.depth = COLORS >= directColours ? ColourDepth::Direct
                  : COLORS >= 16          ? ColourDepth::Sixteen
                                          : ColourDepth::Eight;
  const int black = colours.depth == ColourDepth::Direct ? pcRgb[0] : COLOR_BLACK;
  for (int i = 0; i < 17; ++i) {
    const int pc = i < 16 ? i : 7;  // the last pair: a blank, light grey on black
    int fg;
    attr_t attributes = A_NORMAL;
    switch (colours.depth) {
      case ColourDepth::Direct: fg = pcRgb[pc]; break;
      case ColourDepth::Sixteen: fg = ansiOrder[pc % 8] + (pc >= 8 ? 8 : 0); break;
      default:
        fg = ansiOrder[pc % 8];
        if (pc >= 8) attributes = A_BOLD;
        break;
    }
    init_extended_pair(i + 1, fg, black);
    if (i < 16) {
      colours.pairs[i] = static_cast<short>(i + 1);
      colours.attributes[i] = attributes;
    }
  }
  colours.black = 17;
  return colours;
}

}  // namespace termdisplay
