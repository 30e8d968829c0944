/*
 * Drives the text screen's operations directly and checks the cells, cursor, print region and
 * attributes they leave. Most tests start from a 40-column screen with a print region, often fill
 * each row with its own letter, run one or two operations and compare whole rows, so a row that
 * moved, was blanked or was left alone can be told by its letter. Rows and columns count from 1,
 * and column 41 stands for a full line whose move to the next row is still pending. The last tests
 * cover refused arguments, restoring the screen and handing changes to the display.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/program_exit.h"
#include "console/text_screen.h"

namespace {

// A 40-column screen with a print region, as the game has it after the title.
TextScreen gameScreen(int top = 3, int bottom = 25) {
  // The width comes first: a change of width sets the print region back to rows 1 to 24 and would
  // undo the region asked for.
  TextScreen s;
  setColumns(s, 40);
  setPrintRegion(s, top, bottom);
  return s;
}

// The text counts from 0 while the cells count from 1, so column c is at index c - 1: substr(19,
// n) starts at column 20.
std::string row(const TextScreen& s, int r) {
  std::string text;
  for (int c = 1; c <= s.frame.columns; ++c) text += static_cast<char>(s.frame.cells[r][c].code);
  return text;
}

// Writes a distinct letter across each row, so moved rows can be told apart.
void fillRows(TextScreen& s) {
  // Row 1 gets 'A', row 3 'C' and row 25 'Y'. The cells are written directly, so neither the
  // cursor nor the damage changes.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= s.frame.columns; ++c)
      s.frame.cells[r][c] = ScreenCell{static_cast<std::uint8_t>('A' + r - 1), 7};
}

// The column may be one more than the width, 41 here, when a text has just filled its line.
void expectCursor(const TextScreen& s, int r, int c) {
  EXPECT_EQ(s.frame.cursorRow, r);
  EXPECT_EQ(s.frame.cursorColumn, c);
}

}  // namespace

TEST(TextScreen, DeferredLineEndOnTheLastRowsNeitherMovesNorScrolls) {
  // Row 24 still has a row of the region below it and row 25 has none, so only the second can show
  // a scroll made too early.
  for (int r : {24, 25}) {
    SCOPED_TRACE(r);
    TextScreen s = gameScreen();
    fillRows(s);
    moveTo(s, r, 31);
    printText(s, "0123456789", false);  // ends in column 40
    expectCursor(s, r, 41);
    EXPECT_EQ(row(s, 3), std::string(40, 'C'));  // nothing scrolled

    printText(s, "", false);  // an empty text does not move the cursor, even past the end
    expectCursor(s, r, 41);
    printText(s, "", true);  // ending the line from past the end moves down one row only
    if (r == 24) {
      expectCursor(s, 25, 1);
      EXPECT_EQ(row(s, 3), std::string(40, 'C'));
    } else {
      expectCursor(s, 25, 1);  // from row 25, the last row of the region: one scroll
      // Row 3 now holds what was on row 4.
      EXPECT_EQ(row(s, 3), std::string(40, 'D'));
      EXPECT_EQ(row(s, 25), std::string(40, ' '));
    }
  }
}

TEST(TextScreen, TextFilledToTheEdgeContinuesOnTheNextLineOnlyWhenMoreIsWritten) {
  TextScreen s = gameScreen();
  moveTo(s, 10, 38);
  // The three letters take columns 38 to 40, which leaves the line end pending; the number then
  // takes columns 1 to 3 of row 11 and the cursor stops at 4.
  printText(s, "abc", false);
  expectCursor(s, 10, 41);
  printNumber(s, 5, false);  // a number starts on the next line
  EXPECT_EQ(row(s, 11).substr(0, 3), " 5 ");
  expectCursor(s, 11, 4);
}

// A text fits when column + length - 1 is at most 40: from column 30, 11 characters end at 40,
// from 31 they would end at 41. The 45 characters from column 1 put 40 on row 10 and 5 on row 11,
// so the cursor ends at column 6.
TEST(TextScreen, FitRule) {
  struct Case {
    int column;
    int length;
    int firstRow, firstColumn;  // where the text's first character lands
    int endRow, endColumn;      // cursor afterwards
    // clang-format off
  } cases[] = {
      {30, 11, 10, 30, 10, 41},  // exactly fits
      {31, 11, 11, 1, 11, 12},   // does not fit: starts on the next line
      {1, 45, 10, 1, 11, 6},     // longer than a line from column 1: written, continues
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.column);
    TextScreen s = gameScreen();
    moveTo(s, 10, k.column);
    std::string text;
    for (int i = 0; i < k.length; ++i) text += static_cast<char>('a' + i % 26);
    printText(s, text, false);
    EXPECT_EQ(s.frame.cells[k.firstRow][k.firstColumn].code, 'a');
    expectCursor(s, k.endRow, k.endColumn);
  }
}

// A number takes a sign place, blank unless negative, then its digits and one blank after. "-32768
// " is 7 characters, so from column 20 the cursor ends at 27.
TEST(TextScreen, PrintNumberTextsAndCursor) {
  struct Case {
    std::int16_t value;
    const char* text;
  } cases[] = {{0, " 0 "},  {8, " 8 "},          {10, " 10 "},      {125, " 125 "},
               {-3, "-3 "}, {-32768, "-32768 "}, {32767, " 32767 "}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    TextScreen s = gameScreen();
    moveTo(s, 5, 20);
    printNumber(s, k.value, false);
    const std::string expected = k.text;
    EXPECT_EQ(row(s, 5).substr(19, expected.size()), expected);
    expectCursor(s, 5, 20 + static_cast<int>(expected.size()));
  }
}

// Tabbing blanks the cells it passes but not the target column. From column 30 the target 21 is
// already behind, so it goes on to row 11 and blanks columns 1 to 20 there.
TEST(TextScreen, TabTo) {
  struct Case {
    int from;
    int endRow, endColumn;
    int blanksOnNextRow;
  } cases[] = {{1, 10, 21, 0}, {21, 10, 21, 0}, {30, 11, 21, 20}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from);
    TextScreen s = gameScreen();
    fillRows(s);
    moveTo(s, 10, k.from);
    tabTo(s, 21);
    expectCursor(s, k.endRow, k.endColumn);
    if (k.from <= 21) {
      // From column 1 this expects no letters and 20 blanks; from column 21, already at the
      // target, 20 letters and no blanks.
      EXPECT_EQ(row(s, 10).substr(0, 20),
                std::string(static_cast<std::size_t>(k.from - 1), 'J') +
                    std::string(static_cast<std::size_t>(21 - k.from), ' '));
      EXPECT_EQ(row(s, 10)[20], 'J');
    } else {
      // The rest of the row left behind is not blanked.
      EXPECT_EQ(row(s, 10), std::string(40, 'J'));
      EXPECT_EQ(row(s, 11), std::string(20, ' ') + std::string(20, 'K'));
    }
  }
}

TEST(TextScreen, ClearScreenTouchesThePrintRegionAndRow25Only) {
  struct Case {
    // With rows 1 to 24 as the region, row 25 lies outside and is still expected blank; with rows
    // 3 to 25, rows 1 and 2 keep their letters.
    int top, bottom;
    int firstCleared;
  } cases[] = {{3, 25, 3}, {1, 24, 1}, {1, 25, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.top * 100 + k.bottom);
    TextScreen s = gameScreen(k.top, k.bottom);
    fillRows(s);
    setColor(s, 4);
    clearScreen(s);
    for (int r = 1; r <= 25; ++r) {
      const bool cleared = r >= k.firstCleared;
      EXPECT_EQ(row(s, r),
                cleared ? std::string(40, ' ') : std::string(40, static_cast<char>('A' + r - 1)))
          << r;
      if (cleared) {
        // Blanks take the current colour, not the 7 the rows were filled with.
        EXPECT_EQ(s.frame.cells[r][1].attribute, 4) << r;
      }
    }
    expectCursor(s, k.top, 1);
  }
}

TEST(TextScreen, ScrollingStaysInsideThePrintRegion) {
  {
    SCOPED_TRACE("rows 3 to 25");
    TextScreen s = gameScreen(3, 25);
    fillRows(s);
    moveTo(s, 25, 5);
    printText(s, "", true);
    EXPECT_EQ(row(s, 1), std::string(40, 'A'));
    EXPECT_EQ(row(s, 2), std::string(40, 'B'));
    EXPECT_EQ(row(s, 3), std::string(40, 'D'));  // row 3's old contents are lost
    EXPECT_EQ(row(s, 24), std::string(40, 'Y'));
    EXPECT_EQ(row(s, 25), std::string(40, ' '));
    expectCursor(s, 25, 1);
  }
  {
    SCOPED_TRACE("rows 1 to 24, cursor on row 25");
    TextScreen s = gameScreen(1, 24);
    fillRows(s);
    // Ending a line below the region scrolls the region and brings the cursor back to its last
    // row, 24, instead of leaving it on 25.
    moveTo(s, 25, 1);
    printText(s, "", true);
    EXPECT_EQ(row(s, 1), std::string(40, 'B'));
    EXPECT_EQ(row(s, 24), std::string(40, ' '));
    EXPECT_EQ(row(s, 25), std::string(40, 'Y'));  // row 25 lies outside and stays
    expectCursor(s, 24, 1);
  }
  {
    SCOPED_TRACE("a one-row region is blanked");
    // No row below can move up, so scrolling just blanks the row; row 8 shows that nothing outside
    // was pulled in.
    TextScreen s = gameScreen(7, 7);
    fillRows(s);
    moveTo(s, 7, 1);
    printText(s, "", true);
    EXPECT_EQ(row(s, 7), std::string(40, ' '));
    EXPECT_EQ(row(s, 8), std::string(40, 'H'));
  }
}

TEST(TextScreen, SetColumns) {
  TextScreen s;
  setColor(s, 4);
  setColumns(s, 40);  // from 80: blanks in attribute 7, rows 1..24, cursor home, colour kept
  EXPECT_EQ(s.frame.columns, 40);
  EXPECT_EQ(s.printTop, 1);
  EXPECT_EQ(s.printBottom, 24);
  expectCursor(s, 1, 1);
  EXPECT_EQ(s.frame.cells[12][30], (ScreenCell{' ', 7}));
  printText(s, "x", false);
  EXPECT_EQ(s.frame.cells[1][1].attribute, 4);

  setPrintRegion(s, 3, 25);
  moveTo(s, 10, 10);
  printText(s, "y", false);
  // Were the width set again in full, the region would return to rows 1 to 24 and the 'y' would be
  // gone.
  setColumns(s, 40);  // equal width: nothing at all changes
  EXPECT_EQ(s.printTop, 3);
  EXPECT_EQ(s.printBottom, 25);
  expectCursor(s, 10, 11);
  EXPECT_EQ(s.frame.cells[10][10].code, 'y');
}

TEST(TextScreen, RejectedArguments) {
  // Each operation gets a fresh screen, so a refused one cannot affect the next. Only ProgramExit
  // counts as a refusal; another exception would escape and fail the test.
  auto rejects = [](auto operation) {
    TextScreen s = gameScreen(3, 25);
    try {
      operation(s);
    } catch (const ProgramExit& e) {
      EXPECT_STREQ(e.message, "Illegal function call");
      EXPECT_NE(e.status, 0);
      return true;
    }
    return false;
  };
  EXPECT_TRUE(rejects([](TextScreen& s) { setColumns(s, 60); }));
  // 32 and -1 lie just outside the accepted colours; 31 is used as a valid one in the attribute
  // test below.
  EXPECT_TRUE(rejects([](TextScreen& s) { setColor(s, 32); }));
  EXPECT_TRUE(rejects([](TextScreen& s) { setColor(s, -1); }));
  EXPECT_TRUE(rejects([](TextScreen& s) { moveTo(s, 2, 1); }));  // above the region
  EXPECT_TRUE(rejects([](TextScreen& s) { moveTo(s, 0, 1); }));
  EXPECT_TRUE(rejects([](TextScreen& s) { moveTo(s, 5, 41); }));
  EXPECT_TRUE(rejects([](TextScreen& s) { moveTo(s, 5, 0); }));
  EXPECT_TRUE(rejects([](TextScreen& s) { moveToColumn(s, 41); }));
  EXPECT_TRUE(rejects([](TextScreen& s) { setPrintRegion(s, 5, 4); }));
  EXPECT_TRUE(rejects([](TextScreen& s) { setPrintRegion(s, 0, 4); }));
  EXPECT_TRUE(rejects([](TextScreen& s) { setPrintRegion(s, 1, 26); }));

  EXPECT_FALSE(rejects([](TextScreen& s) { moveTo(s, 25, 40); }));
  EXPECT_FALSE(rejects([](TextScreen& s) {  // row 25 is reachable below rows 1 to 24 too
    setPrintRegion(s, 1, 24);
    moveTo(s, 25, 1);
  }));
}

TEST(TextScreen, CellsGetTheColourAttribute) {
  TextScreen s = gameScreen();
  moveTo(s, 5, 1);
  // Colours above 15 set the attribute's top bit beside the low four: 31 is 16 + 15, so 0x80 |
  // 0x0f gives 0x8f. Colour 14 stays 14.
  setColor(s, 31);
  printText(s, "\x0f", false);  // code 15 is a glyph, not a control
  EXPECT_EQ(s.frame.cells[5][1], (ScreenCell{15, 0x8f}));
  setColor(s, 14);
  printText(s, "a", false);
  EXPECT_EQ(s.frame.cells[5][2], (ScreenCell{'a', 14}));
}

TEST(TextScreen, RestoreScreenGivesBackTheStartWidthAndShowsTheCursor) {
  TextScreen s = gameScreen();
  printText(s, "game", false);
  restoreScreen(s);
  EXPECT_EQ(s.frame.columns, 80);
  EXPECT_TRUE(s.frame.cursorVisible);
  EXPECT_EQ(s.frame.cells[3][1].code, ' ');
  expectCursor(s, 1, 1);
}

TEST(TextScreen, EachOperationHandsItsChangesOn) {
  // Static, so the lambda can count without capturing; set to 0 here because a static keeps its
  // value if the test is repeated in one process.
  static int presents;
  presents = 0;
  TextScreen s = gameScreen();
  // Set after gameScreen, so the setup's own operations are not counted.
  s.present = [](const ScreenFrame&, const ScreenDamage&) { ++presents; };
  moveTo(s, 5, 9);
  printText(s, "ab", false);
  // One for the move and one for the whole text, not one for each character.
  EXPECT_EQ(presents, 2);
  EXPECT_EQ(s.damage.from[5], 0);  // taken by the display
  printNumber(s, 7, false);
  EXPECT_EQ(presents, 3);
}
