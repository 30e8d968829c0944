#pragma once
// The text screen's cells as the pixel renderer takes them, for the hosts that draw pixels.
#include <cstdint>

#include "host/screen/screen.h"
#include "host/pixels/pc_font.h"
#include "host/pixels/pixel_render.h"

inline bool glyphHasDots(const PcFont& font, std::uint8_t code) {
  for (const std::uint8_t bits : font.glyphs[code])
    if (bits != 0) return true;
  return false;
}

// Copies the screen's 25 rows into `cells`. Returns whether a blinking cell shows any dots: a
// blinking space looks the same in either phase, so only such cells call for a repaint.
inline bool copyScreenCells(const ScreenFrame& screen, const PcFont& font, PixelCells& cells) {
  cells.columns = screen.columns;
  bool blinking = false;
  for (int row = 0; row < pixelRows; ++row)
    for (int column = 0; column < screen.columns; ++column) {
      const ScreenCell& c = screen.cells[row + 1][column + 1];
      cells.at(row, column) = PixelCell{c.code, c.attribute};
      blinking = blinking || ((c.attribute & 0x80) && glyphHasDots(font, c.code));
    }
  return blinking;
}
