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

// A blank screen, and its cells drawn by a renderer: row and column from 0, as in the dots.
struct Cells {
  int columns;
  ScreenCells cells{};
  ScreenCell& at(int row, int column) {
    return cells[static_cast<std::size_t>(row + 1)][static_cast<std::size_t>(column + 1)];
  }
};

Cells blankCells(int columns) { return Cells{columns}; }

PixelFrame drawn(const Cells& c, bool blinkOn) {
  PixelFrame frame;
  drawScreen(frame, font(), c.cells, c.columns, blinkOn);
  return frame;
}

}  // namespace

TEST(PixelRender, ThePaletteIsThePcs) {
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  Cells cells = blankCells(80);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(paletteRgb(i), expected[i]) << i;
    cells.at(0, i) = {219, static_cast<std::uint8_t>(i)};             // a full block in colour i
    cells.at(1, i) = {' ', static_cast<std::uint8_t>((i & 7) << 4)};  // a blank on background i
  }
  const PixelFrame frame = drawn(cells, true);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(dot(frame, i * 9 + 3, 5), expected[i]) << i;
    EXPECT_EQ(dot(frame, i * 9 + 3, 16 + 5), expected[i & 7]) << i;
  }
}

TEST(PixelRender, LampsLinesAndLettersInTheirNineDotCells) {
  Cells cells = blankCells(80);
  cells.at(4, 8) = {15, 14};    // a lit lamp
  cells.at(4, 9) = {196, 14};   // the rung's line
  cells.at(4, 10) = {249, 14};  // an unlit lamp
  cells.at(4, 11) = {'H', 14};
  const PixelFrame frame = drawn(cells, true);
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
  Cells cells = blankCells(40);
  cells.at(4, 39) = {15, 0x0F};
  const PixelFrame frame = drawn(cells, true);
  std::string doubled;
  for (char c : glyphPicture(15, false))
    doubled += c == '\n' ? std::string("\n") : std::string(2, c);
  EXPECT_EQ(cellPicture(frame, 4, 39, 18, 0xFFFFFF), doubled);
}

TEST(PixelRender, BlinkingHidesTheForegroundInTheOffPhaseOnly) {
  Cells cells = blankCells(40);
  cells.at(12, 20) = {'8', 0x8F};  // white, blinking
  cells.at(12, 21) = {'8', 15};    // white, steady
  const PixelFrame on = drawn(cells, true), off = drawn(cells, false);
  const std::string shown = cellPicture(on, 12, 20, 18, 0xFFFFFF);
  EXPECT_EQ(shown, cellPicture(on, 12, 21, 18, 0xFFFFFF));
  EXPECT_NE(shown.find('#'), std::string::npos);
  EXPECT_EQ(cellPicture(off, 12, 20, 18, 0xFFFFFF).find('#'), std::string::npos);
  EXPECT_EQ(cellPicture(off, 12, 21, 18, 0xFFFFFF), shown);
}

TEST(PixelRender, CellsLookAlikeWhenTheyShowTheSameDots) {
  struct Case {
    ScreenCell a;
    bool aOn;
    ScreenCell b;
    bool bOn;
    bool same;
  };
  const Case cases[] = {
      {{' ', 7}, true, {' ', 4}, true, true},         // blanks in any colour
      {{' ', 7}, true, {0, 14}, true, true},          // two glyphs without dots
      {{'A', 7}, true, {'A', 4}, true, false},        // dots in another colour
      {{'A', 0x8E}, false, {' ', 7}, true, true},     // hidden by the blink
      {{'A', 0x8E}, true, {'A', 14}, true, true},     // shown in its on phase
      {{'A', 0x07}, true, {' ', 0x17}, true, false},  // another background
      {{'A', 0x00}, true, {' ', 0x00}, true, true},   // dots in the background's colour
      {{196, 14}, true, {'-', 14}, true, false},      // the line's gap column differs
  };
  for (const Case& c : cases)
    EXPECT_EQ(sameLook(font(), c.a, c.aOn, c.b, c.bOn), c.same)
        << int(c.a.code) << "/" << int(c.a.attribute) << " vs " << int(c.b.code) << "/"
        << int(c.b.attribute);
}
