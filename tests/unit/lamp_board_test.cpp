/*
 * Draws the board over a screen filled with a marker cell and compares the result cell by cell, so
 * that a missing, misplaced or stray write fails at its own row and column.
 */
#include <gtest/gtest.h>

#include "console/lamp_board.h"

namespace {

// A 40-column screen whose every cell holds a marker, so that any cell written shows.
TextScreen markedScreen() {
  TextScreen s;
  setColumns(s, 40);
  setPrintRegion(s, 3, 25);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 40; ++c)
      s.frame.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
          ScreenCell{'#', 0x42};
  return s;
}

}  // namespace

TEST(LampBoard, DrawsEveryRungInItsColourAndNothingElse) {
  for (int skill : {1, 7}) {
    SCOPED_TRACE(skill);
    TextScreen s = markedScreen();
    drawBoard(s, skill);
    for (int r = 1; r <= 25; ++r) {
      const bool rungRow = r >= 5 && r <= 21 && r % 2 == 1;
      for (int c = 1; c <= 40; ++c) {
        const ScreenCell& cell = cellAt(s, r, c);
        if (!rungRow || c < 9 || c > 33) {
          EXPECT_EQ(cell, (ScreenCell{'#', 0x42})) << "row " << r << " column " << c << " written";
          continue;
        }
        // Rungs are numbered upwards and stand two rows apart: row 21 gives 0, row 5 gives 8.
        const int n = (21 - r) / 2;
        std::uint8_t code = 0xc4;            // ─
        if (c == 9 || c == 33) code = 0xf9;  // ∙, an unlit lamp
        if (c == 20 || c == 22) code = ' ';
        if (c == 21) code = static_cast<std::uint8_t>('0' + n);
        // At skill 1, rungs 3 to 8 expect attribute 1; at skill 7 the limit is 8, so every rung
        // expects 14.
        const std::uint8_t attribute = n > skill + 1 ? 1 : 14;
        EXPECT_EQ(cell, (ScreenCell{code, attribute})) << "rung " << n << " column " << c;
      }
    }
    EXPECT_EQ(s.frame.currentColor, 14);
    EXPECT_EQ(s.frame.cursorRow, 22);
    EXPECT_EQ(s.frame.cursorColumn, 1);
  }
}
