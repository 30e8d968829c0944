// The PC colours on the terminal (see terminal_colours.h).
#include "host/terminal/terminal_colours.h"

namespace termdisplay {

namespace {

// The xterm 256-colour palette entries nearest to the PC's 16 colours; 16 is black.
constexpr short xterm256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                240, 63, 83, 87, 203, 207, 227, 231};
constexpr short xterm256Black = 16;
// The PC's colour order (blue first) in the terminal's order (red first), for 8 and 16 colours.
constexpr short ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

Colours setUpColours() {
  Colours colours;
  for (int i = 0; i < 16; ++i) {
    colours.pairs[i] = 0;
    colours.attributes[i] = (i >= 8) ? A_BOLD : A_NORMAL;
  }
  if (!has_colors() || start_color() != OK || COLOR_PAIRS < 17) return colours;
  use_default_colors();  // around the game's cells the terminal keeps its own colours
  for (int i = 0; i < 16; ++i) {
    short fg;
    short bg = COLOR_BLACK;
    colours.attributes[i] = A_NORMAL;
    if (COLORS >= 256) {
      fg = xterm256[i];
      bg = xterm256Black;
    } else if (COLORS >= 16) {
      fg = static_cast<short>(ansiOrder[i % 8] + (i >= 8 ? 8 : 0));
    } else {
      fg = ansiOrder[i % 8];
      if (i >= 8) colours.attributes[i] = A_BOLD;
    }
    init_pair(static_cast<short>(i + 1), fg, bg);
    colours.pairs[i] = static_cast<short>(i + 1);
  }
  return colours;
}

}  // namespace termdisplay
