#pragma once
// The PC's 16 text colours on the terminal's palette: one colour pair per PC colour, each on
// black, and the attributes that go with it (bold for the bright half on a terminal of 8
// colours).
#include "host/terminal/terminal_curses.h"

namespace termdisplay {

struct Colours {
  attr_t attributes[16] = {};
  short pairs[16] = {};  // 0: the terminal's own colours (no colour support)
};

// Sets up the pairs once the library has started.
Colours setUpColours();

}  // namespace termdisplay
