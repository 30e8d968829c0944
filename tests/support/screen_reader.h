#pragma once
// Reads a picture of the VGA text screen back into text: finds where the 720 x 400 dots lie
// in the image (scaled by nearest neighbour, not necessarily alike across and down, with black
// bars around), samples each dot at its centre, and matches each cell against the font's
// glyphs. A picture scaled sharp by the pixel display (pixels/pixel_scale.h: blended edges,
// averaged below 1x) is read by putting each glyph through the same scaling and keeping the
// one that explains the cell's pixels. Used by the tests of the window and of the browser.
#include <array>
#include <cstdint>
#include <string>

#include "host/pixels/pc_font.h"

namespace screenreader {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Image {
  const std::uint8_t* rgba = nullptr;  // R, G, B, A per pixel, rows top to bottom
  int width = 0;
  int height = 0;
};

struct Cell {
  std::uint8_t code = ' ';
  int foreground = -1;   // palette index; -1 when the cell shows no foreground or an unknown colour
  int background = 0;    // palette index; -1 for an unknown colour
  bool matched = false;  // the dots are a glyph of the font
};

struct Screen {
  int columns = 40;
  Rect content;
  std::array<Cell, 25 * 80> cells{};
  int unmatched = 0;
  const Cell& at(int row, int column) const {  // both from 1
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
  // A row as UTF-8, every cell one character; '?' for a cell that matched no glyph.
  std::string rowText(int row) const;
};

// Reads the image with the picture in the given rectangle, as 40 or 80 columns.
Screen readAt(const Image& image, const PcFont& font, const Rect& content, int columns);

// Tries the places a host can put the picture (the whole image; centred at 4:3, fitted or at
// whole multiples of 720 x 540; centred at whole multiples of 720 x 400) and both widths, and
// keeps the reading that matches the most cells.
Screen read(const Image& image, const PcFont& font);

}  // namespace screenreader
