/*
 * Draws text cells into an RGBA frame, and tells without drawing which dots a cell covers and
 * whether two cells would look alike. drawCell and sameLook both rely on rowDots, hidden and the
 * palette, and they have to keep agreeing: a drawing rule changed in only one of them would make
 * the display skip repaints it needs. Apart from the constant palette there is no state.
 */
#include "host/pixels/pixel_render.h"

#include <algorithm>
#include <cstring>

namespace {

// clang-format off
constexpr std::uint32_t palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

void putDot(std::uint8_t* p, std::uint32_t rgb) {
  // Stored byte by byte, so the order in memory is R, G, B, A on any host.
  p[0] = static_cast<std::uint8_t>(rgb >> 16);
  p[1] = static_cast<std::uint8_t>(rgb >> 8);
  p[2] = static_cast<std::uint8_t>(rgb);
  p[3] = 0xFF;
}

// The 9 dots of one row of a cell: the glyph's 8, then the gap, which repeats the eighth for
// the line-drawing codes so that their lines join.
std::uint16_t rowDots(const PcFont& font, std::uint8_t code, int row) {
  const std::uint8_t bits = font.glyphs[code][static_cast<std::size_t>(row)];
  // The glyph's dots move to bits 8 to 1, leaving bit 0 for the gap. A row of 0xFF becomes 0x1FE
  // for a letter and 0x1FF for code 0xC4.
  std::uint16_t dots = static_cast<std::uint16_t>(bits << 1);
  if (code >= 0xC0 && code <= 0xDF && (bits & 1)) dots |= 1;
  return dots;
}

// Bit 7 of the attribute means blinking, which is why the background colour is taken from three
// bits only.
bool hidden(ScreenCell cell, bool blinkOn) { return (cell.attribute & 0x80) && !blinkOn; }

}  // namespace

std::uint32_t paletteRgb(int index) { return palette[index & 0x0F]; }

DirtyRect unite(const DirtyRect& a, const DirtyRect& b) {
  // An empty rectangle has to be left out, or its 0, 0 corner would stretch the result to the top
  // left of the picture.
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

DirtyRect cellRect(int columns, int row, int column) {
  // 9 dots in 80 columns and 18 in 40, so column 3 starts at dot 18 or 36.
  const int width = frameWidth / columns;
  return {(column - 1) * width, (row - 1) * glyphHeight, width, glyphHeight};
}

bool sameLook(const PcFont& font, ScreenCell a, bool aBlinkOn, ScreenCell b, bool bBlinkOn) {
  const std::uint32_t aFg = palette[a.attribute & 0x0F], bFg = palette[b.attribute & 0x0F];
  const std::uint32_t aBg = palette[(a.attribute >> 4) & 7], bBg = palette[(b.attribute >> 4) & 7];
  if (aBg != bBg) return false;
  // Dots in the background's colour are no dots.
  const bool aInk = !hidden(a, aBlinkOn) && aFg != aBg, bInk = !hidden(b, bBlinkOn) && bFg != bBg;
  for (int y = 0; y < glyphHeight; ++y) {
    const std::uint16_t da = aInk ? rowDots(font, a.code, y) : 0;
    const std::uint16_t db = bInk ? rowDots(font, b.code, y) : 0;
    if (da != db) return false;
    // The foreground colour counts only where a dot is set, so two spaces that differ just in
    // foreground look the same.
    if (da != 0 && aFg != bFg) return false;
  }
  return true;
}

void drawCell(PixelFrame& frame, const PcFont& font, int columns, int row, int column,
              ScreenCell cell, bool blinkOn) {
  const int scale = columns == 40 ? 2 : 1;
  // Each dot as the four bytes R, G, B, A in memory.
  std::uint32_t fg, bg;
  std::uint8_t dot[4];
  putDot(dot, palette[cell.attribute & 0x0F]);
  std::memcpy(&fg, dot, 4);
  putDot(dot, palette[(cell.attribute >> 4) & 0x07]);
  std::memcpy(&bg, dot, 4);
  const bool off = hidden(cell, blinkOn);
  const int x0 = (column - 1) * cellDots * scale;
  const std::size_t rowBytes = static_cast<std::size_t>(cellDots * scale) * 4;
  // Room for the widest row, 18 dots in 40 columns; in 80 columns only the first 9 are filled and
  // copied.
  std::uint32_t line[2 * cellDots];
  for (int y = 0; y < glyphHeight; ++y) {
    const std::uint16_t dots = off ? 0 : rowDots(font, cell.code, y);
    std::uint32_t* p = line;
    for (int x = 0; x < cellDots; ++x) {
      // The leftmost dot is bit 8 and the gap is bit 0, so x = 0 shifts by 8 and x = 8 by none.
      const std::uint32_t rgba = (dots >> (cellDots - 1 - x)) & 1 ? fg : bg;
      for (int s = 0; s < scale; ++s) *p++ = rgba;
    }
    // For row 2, column 3 of 80 columns, the first dot row goes to byte (16 * 720 + 18) * 4 =
    // 46152.
    std::memcpy(frame.rgba.data() +
                    (static_cast<std::size_t>((row - 1) * glyphHeight + y) * frameWidth + x0) * 4,
                line, rowBytes);
  }
}

void drawScreen(PixelFrame& frame, const PcFont& font, const ScreenCells& cells, int columns,
                bool blinkOn) {
  columns = columns == 40 ? 40 : 80;
  for (int row = 1; row <= screenRows; ++row)
    for (int column = 1; column <= columns; ++column)
      drawCell(frame, font, columns, row, column, cells[row][column], blinkOn);
}
