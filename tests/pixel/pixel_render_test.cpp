// The VGA text-mode picture drawn from cells with the installed PC font.
#include <gtest/gtest.h>

#include <string>

#include "host/pixels/pixel_render.h"
#include "installed_font.h"

namespace {

std::uint32_t dot(const PixelFrame& frame, int x, int y) {
  const std::uint8_t* p = frame.rgba.data() + (static_cast<std::size_t>(y) * frameWidth + x) * 4;
  EXPECT_EQ(p[3], 0xFF);
  return static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

// One cell's dots as text, '#' for the foreground colour, '.' for any other, one line per
// dot row; cellWidth dots across.
std::string cellPicture(const PixelFrame& frame, int row, int column, int cellWidth,
                        std::uint32_t fg) {
  std::string s;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < cellWidth; ++x)
      s += dot(frame, column * cellWidth + x, row * 16 + y) == fg ? '#' : '.';
    s += '\n';
  }
  return s;
}

// The glyph's own dots, with the gap column as given.
std::string glyphPicture(int code, bool gapRepeats) {
  std::string s;
  for (int y = 0; y < 16; ++y) {
    const std::uint8_t bits =
        font().glyphs[static_cast<std::size_t>(code)][static_cast<std::size_t>(y)];
    for (int x = 0; x < 8; ++x) s += (bits >> (7 - x)) & 1 ? '#' : '.';
    s += gapRepeats && (bits & 1) ? '#' : '.';
    s += '\n';
  }
  return s;
}

PixelCells blankCells(int columns) {
  PixelCells cells;
  cells.columns = columns;
  for (auto& c : cells.cells) c = {' ', 7};
  return cells;
}

}  // namespace

TEST(PixelRender, ThePaletteIsThePcs) {
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  PixelCells cells = blankCells(80);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(paletteRgb(i), expected[i]) << i;
    cells.at(0, i) = {219, static_cast<std::uint8_t>(i)};             // a full block in colour i
    cells.at(1, i) = {' ', static_cast<std::uint8_t>((i & 7) << 4)};  // a blank on background i
  }
  PixelFrame frame;
  renderCells(frame, font(), cells, true);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(dot(frame, i * 9 + 3, 5), expected[i]) << i;
    EXPECT_EQ(dot(frame, i * 9 + 3, 16 + 5), expected[i & 7]) << i;
  }
}

TEST(PixelRender, LampsLinesAndLettersInTheirNineDotCells) {
  PixelCells cells = blankCells(80);
  cells.at(4, 8) = {15, 14};    // a lit lamp
  cells.at(4, 9) = {196, 14};   // the rung's line
  cells.at(4, 10) = {249, 14};  // an unlit lamp
  cells.at(4, 11) = {'H', 14};
  PixelFrame frame;
  renderCells(frame, font(), cells, true);
  const std::uint32_t yellow = 0xFFFF55;
  EXPECT_EQ(cellPicture(frame, 4, 8, 9, yellow), glyphPicture(15, false));
  EXPECT_EQ(cellPicture(frame, 4, 10, 9, yellow), glyphPicture(249, false));
  // The line's gap column repeats its eighth: the rung is unbroken from cell to cell.
  EXPECT_EQ(cellPicture(frame, 4, 9, 9, yellow), glyphPicture(196, true));
  EXPECT_NE(glyphPicture(196, true), glyphPicture(196, false));
  // A letter's gap column stays blank, even for a letter whose eighth column is lit.
  EXPECT_EQ(cellPicture(frame, 4, 11, 9, yellow), glyphPicture('H', false));
  EXPECT_EQ(cellPicture(frame, 4, 11, 9, yellow).find('#') != std::string::npos, true);
  // The sun is bold, the dot a 2x2 speck.
  const std::string sun = cellPicture(frame, 4, 8, 9, yellow);
  const std::string speck = cellPicture(frame, 4, 10, 9, yellow);
  EXPECT_EQ(std::count(speck.begin(), speck.end(), '#'), 4);
  EXPECT_GT(std::count(sun.begin(), sun.end(), '#'), 20);
}

TEST(PixelRender, FortyColumnsDoubleEveryDotAcross) {
  PixelCells cells = blankCells(40);
  cells.at(4, 39) = {15, 0x0F};
  PixelFrame frame;
  const DirtyRect all = renderCells(frame, font(), cells, true);
  EXPECT_EQ(all.x, 0);
  EXPECT_EQ(all.width, 720);
  EXPECT_EQ(all.height, 400);
  std::string doubled;
  for (char c : glyphPicture(15, false))
    doubled += c == '\n' ? std::string("\n") : std::string(2, c);
  EXPECT_EQ(cellPicture(frame, 4, 39, 18, 0xFFFFFF), doubled);
}

TEST(PixelRender, BlinkingHidesTheForegroundInTheOffPhaseOnly) {
  PixelCells cells = blankCells(40);
  cells.at(12, 20) = {'8', 0x8F};  // white, blinking
  cells.at(12, 21) = {'8', 15};    // white, steady
  PixelFrame frame;
  renderCells(frame, font(), cells, true);
  const std::string shown = cellPicture(frame, 12, 20, 18, 0xFFFFFF);
  EXPECT_EQ(shown, cellPicture(frame, 12, 21, 18, 0xFFFFFF));
  EXPECT_NE(shown.find('#'), std::string::npos);
  const DirtyRect off = renderCells(frame, font(), cells, false);
  EXPECT_EQ(cellPicture(frame, 12, 20, 18, 0xFFFFFF).find('#'), std::string::npos);
  EXPECT_EQ(cellPicture(frame, 12, 21, 18, 0xFFFFFF), shown);
  // Only the blinking cell was repainted.
  EXPECT_EQ(off.x, 20 * 18);
  EXPECT_EQ(off.y, 12 * 16);
  EXPECT_EQ(off.width, 18);
  EXPECT_EQ(off.height, 16);
  renderCells(frame, font(), cells, true);
  EXPECT_EQ(cellPicture(frame, 12, 20, 18, 0xFFFFFF), shown);
}

TEST(PixelRender, OnlyChangedCellsAreRepainted) {
  PixelCells cells = blankCells(40);
  PixelFrame frame;
  renderCells(frame, font(), cells, true);
  EXPECT_TRUE(renderCells(frame, font(), cells, true).empty());
  // A phase change with nothing blinking costs nothing either.
  EXPECT_TRUE(renderCells(frame, font(), cells, false).empty());
  cells.at(4, 8) = {15, 14};
  cells.at(20, 32) = {15, 14};
  const DirtyRect r = renderCells(frame, font(), cells, false);
  EXPECT_EQ(r.x, 8 * 18);
  EXPECT_EQ(r.y, 4 * 16);
  EXPECT_EQ(r.width, 25 * 18);
  EXPECT_EQ(r.height, 17 * 16);
  EXPECT_TRUE(renderCells(frame, font(), cells, false).empty());
  // A change of width repaints everything.
  cells.columns = 80;
  const DirtyRect w = renderCells(frame, font(), cells, false);
  EXPECT_EQ(w.width, 720);
  EXPECT_EQ(w.height, 400);
}
