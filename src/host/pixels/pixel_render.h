#pragma once
// Draws text cells as the PC's VGA text mode shows them: 8x16 glyphs in cells 9 dots wide,
// each dot doubled across in 40 columns, so that both widths fill 720 x 400 dots. Pure: the
// caller hands over the cells and the blink phase and gets back RGBA bytes and the rectangle
// that changed.
#include <array>
#include <cstdint>
#include <vector>

#include "host/pixels/pc_font.h"

inline constexpr int pixelRows = 25;
inline constexpr int pixelMaxColumns = 80;
inline constexpr int frameWidth = 720;
inline constexpr int frameHeight = 400;
inline constexpr int cellDots = 9;  // a glyph's 8 columns and the gap column

struct PixelCell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 7;  // bits 0-3 foreground, 4-6 background, 7 blink
  friend bool operator==(const PixelCell&, const PixelCell&) = default;
};

// What the display is to show: 25 rows of 40 or 80 cells, row-major from the top left.
struct PixelCells {
  int columns = 80;
  std::array<PixelCell, pixelRows * pixelMaxColumns> cells{};
  PixelCell& at(int row, int column) {  // both from 0
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
  const PixelCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
};

// The 16 colours of the PC text palette as 0xRRGGBB.
std::uint32_t paletteRgb(int index);

struct DirtyRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width == 0 || height == 0; }
};

// The picture and what it was drawn from. rgba holds frameWidth x frameHeight dots, 4 bytes
// each in the order R, G, B, A.
struct PixelFrame {
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(frameWidth * frameHeight * 4, 0);
  PixelCells drawn;
  bool blinkOn = true;
  bool valid = false;  // false: the next render draws everything
};

// Brings the frame up to the cells and the blink phase (blinkOn: blinking glyphs shown),
// repainting only the cells that changed, and all blinking cells when the phase changed.
// Returns the rectangle of dots that was repainted; empty when nothing changed.
DirtyRect renderCells(PixelFrame& frame, const PcFont& font, const PixelCells& cells, bool blinkOn);
