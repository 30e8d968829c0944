#include "host/pixels/pixel_render.h"

#include <algorithm>

namespace {

// clang-format off
constexpr std::uint32_t palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

void putDot(std::uint8_t* p, std::uint32_t rgb) {
  p[0] = static_cast<std::uint8_t>(rgb >> 16);
  p[1] = static_cast<std::uint8_t>(rgb >> 8);
  p[2] = static_cast<std::uint8_t>(rgb);
  p[3] = 0xFF;
}

// The 9 dots of one row of a cell: the glyph's 8, then the gap, which repeats the eighth for
// the line-drawing codes so that their lines join.
std::uint16_t rowDots(const PcFont& font, std::uint8_t code, int row) {
  const std::uint8_t bits = font.glyphs[code][static_cast<std::size_t>(row)];
  std::uint16_t dots = static_cast<std::uint16_t>(bits << 1);
  if (code >= 0xC0 && code <= 0xDF && (bits & 1)) dots |= 1;
  return dots;
}

void drawCell(PixelFrame& frame, const PcFont& font, int columns, int row, int column,
              PixelCell cell, bool blinkOn) {
  const int scale = columns == 40 ? 2 : 1;
  const std::uint32_t fg = palette[cell.attribute & 0x0F];
  const std::uint32_t bg = palette[(cell.attribute >> 4) & 0x07];
  const bool hidden = (cell.attribute & 0x80) && !blinkOn;
  const int x0 = column * cellDots * scale;
  for (int y = 0; y < glyphHeight; ++y) {
    const std::uint16_t dots = hidden ? 0 : rowDots(font, cell.code, y);
    std::uint8_t* p =
        frame.rgba.data() + (static_cast<std::size_t>(row * glyphHeight + y) * frameWidth + x0) * 4;
    for (int x = 0; x < cellDots; ++x) {
      const std::uint32_t rgb = (dots >> (cellDots - 1 - x)) & 1 ? fg : bg;
      for (int s = 0; s < scale; ++s, p += 4) putDot(p, rgb);
    }
  }
}

struct Bounds {
  int left = frameWidth, top = frameHeight, right = 0, bottom = 0;
  void add(int x, int y, int w, int h) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + w);
    bottom = std::max(bottom, y + h);
  }
  DirtyRect rect() const {
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
  }
};

}  // namespace

std::uint32_t paletteRgb(int index) { return palette[index & 0x0F]; }

DirtyRect renderCells(PixelFrame& frame, const PcFont& font, const PixelCells& cells,
                      bool blinkOn) {
  const int columns = cells.columns == 40 ? 40 : 80;
  const bool all = !frame.valid || frame.drawn.columns != columns;
  const bool phaseChanged = frame.blinkOn != blinkOn;
  const int cellWidth = frameWidth / columns;
  Bounds bounds;
  for (int row = 0; row < pixelRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::size_t i = static_cast<std::size_t>(row * columns + column);
      const PixelCell cell = cells.cells[i];
      const bool changed =
          all || frame.drawn.cells[i] != cell || (phaseChanged && (cell.attribute & 0x80));
      if (!changed) continue;
      drawCell(frame, font, columns, row, column, cell, blinkOn);
      frame.drawn.cells[i] = cell;
      bounds.add(column * cellWidth, row * glyphHeight, cellWidth, glyphHeight);
    }
  }
  frame.drawn.columns = columns;
  frame.blinkOn = blinkOn;
  frame.valid = true;
  return bounds.rect();
}
