#pragma once
// How each code page 437 code is drawn on the terminal: its Unicode glyph on a UTF-8
// terminal, the terminal's line-drawing set or an ASCII stand-in on an 8-bit one, and the
// lamps chosen so that a lit one stands out from an unlit one in common fonts.
#include <cstdint>

#include "host/terminal/terminal_curses.h"

namespace termdisplay {

// One code's character and what it needs beyond the cell's colour.
struct Glyph {
  wchar_t character = L' ';
  attr_t attributes = A_NORMAL;
};

using GlyphTable = Glyph[256];

// Fills the table for a terminal that decodes UTF-8 or not. Needs the terminal description
// loaded (the line-drawing set's map).
void fillGlyphs(bool utf8, GlyphTable& glyphs);

}  // namespace termdisplay
