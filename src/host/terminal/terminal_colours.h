#pragma once
// The PC's 16 text colours on the terminal: its exact RGB values where the terminal takes
// 24-bit colour, else the terminal's 16 standard colours (SGR 90-97 for the bright ones),
// else its 8 with bold for the bright half. One colour pair per PC colour, each on the PC's
// black, and one for the black that fills the whole terminal around the screen.
#include <string>

#include "host/terminal/terminal_curses.h"

namespace termdisplay {

enum class ColourDepth { None, Eight, Sixteen, Direct };

struct Colours {
  ColourDepth depth = ColourDepth::None;
  attr_t attributes[16] = {};
  short pairs[16] = {};  // 0: the terminal's own colours (no colour support)
  short black = 0;       // the pair of a blank on the PC's black
};

// Whether the environment says the terminal takes 24-bit colour (COLORTERM truecolor or
// 24bit).
bool environmentSaysDirect();

// The terminal description that gives 24-bit colour for a terminal type (xterm-256color:
// xterm-direct, xterm-kitty: kitty-direct), or "" when there is no such type to try.
std::string directVariant(const std::string& type);

// Sets up the pairs once the library has started: 24-bit where the description is a direct
// one (or says RGB), else by the number of colours it has.
Colours setUpColours();

}  // namespace termdisplay
