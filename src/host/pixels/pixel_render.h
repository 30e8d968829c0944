#pragma once
// Draws text cells as the PC's VGA text mode shows them: 8x16 glyphs in cells 9 dots wide,
// each dot doubled across in 40 columns, so that both widths fill 720 x 400 dots. Pure: the
// caller hands over the cells and the blink phase and gets back RGBA bytes.
#include <cstdint>
#include <vector>

#include "host/pixels/pc_font.h"
#include "host/screen/screen.h"

inline constexpr int frameWidth = 720;
inline constexpr int frameHeight = 400;
inline constexpr int cellDots = 9;  // a glyph's 8 columns and the gap column

// The 16 colours of the PC text palette as 0xRRGGBB.
std::uint32_t paletteRgb(int index);

// The picture: frameWidth x frameHeight dots, 4 bytes each in the order R, G, B, A.
struct PixelFrame {
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(frameWidth * frameHeight * 4, 0);
};

// A rectangle of dots (or of a scaled picture's pixels).
struct DirtyRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// The smallest rectangle holding both.
DirtyRect unite(const DirtyRect& a, const DirtyRect& b);

// The dots of one cell (row and column from 1) in a screen of 40 or 80 columns.
DirtyRect cellRect(int columns, int row, int column);

// Whether two cells, each in its blink phase (blinkOn: blinking glyphs shown), show the same
// dots: the same background, and the same foreground dots in the same colour.
bool sameLook(const PcFont& font, ScreenCell a, bool aBlinkOn, ScreenCell b, bool bBlinkOn);

// Draws one cell (row and column from 1) into the frame.
void drawCell(PixelFrame& frame, const PcFont& font, int columns, int row, int column,
              ScreenCell cell, bool blinkOn);

// Draws the whole screen, 25 rows of 40 or 80 columns.
void drawScreen(PixelFrame& frame, const PcFont& font, const ScreenCells& cells, int columns,
                bool blinkOn);
