/*
 * Models a text screen in memory and reports its changes to a display. An operation changes the
 * frame, the helpers record the touched cells as damage, and hand passes both on and clears the
 * damage. Printing goes from writeText through writeChar to endLine and scrollRegion, which share
 * the cursor and the print region. Rows and columns count from 1.
 */
#include "console/text_screen.h"

#include <algorithm>

#include "console/program_exit.h"

namespace {

void markCell(TextScreen& s, int row, int column) {
  auto& d = s.damage;
  // Columns start at 1, so a from of 0 means that nothing in the row is marked yet.
  if (d.from[row] == 0 || column < d.from[row]) d.from[row] = static_cast<std::uint8_t>(column);
  if (column > d.to[row]) d.to[row] = static_cast<std::uint8_t>(column);
}

void markRow(TextScreen& s, int row) {
  markCell(s, row, 1);
  markCell(s, row, s.frame.columns);
}

void blankRow(TextScreen& s, int row, std::uint8_t attribute) {
  for (int c = 1; c <= s.frame.columns; ++c) s.frame.cells[row][c] = ScreenCell{' ', attribute};
  markRow(s, row);
}

void hand(TextScreen& s) {
  // Without a display the damage stays and adds up over the operations.
  if (!s.present) return;
  s.present(s.frame, s.damage);
  clearDamage(s);
}

void scrollRegion(TextScreen& s) {
  for (int r = s.printTop; r < s.printBottom; ++r) {
    s.frame.cells[r] = s.frame.cells[r + 1];
    markRow(s, r);
  }
  blankRow(s, s.printBottom, attributeOf(s.frame.currentColor));
}

void endLine(TextScreen& s) {
  s.frame.cursorColumn = 1;
  // From row 25 below the region the cursor goes back to the region's last row: with rows 1 to 24,
  // a line ended on 25 scrolls those rows and leaves the cursor on 24.
  if (s.frame.cursorRow == screenRows && s.printBottom < screenRows)
    s.frame.cursorRow = s.printBottom;
  if (s.frame.cursorRow == s.printBottom) {
    scrollRegion(s);
  } else {
    ++s.frame.cursorRow;
  }
}

void writeChar(TextScreen& s, std::uint8_t code) {
  // The wrap waits for the next character: 80 characters fill a row of 80 and leave the cursor at
  // 81, so a line end after them moves down one row, not two.
  if (s.frame.cursorColumn == s.frame.columns + 1) endLine(s);
  s.frame.cells[s.frame.cursorRow][s.frame.cursorColumn] =
      ScreenCell{code, attributeOf(s.frame.currentColor)};
  markCell(s, s.frame.cursorRow, s.frame.cursorColumn);
  ++s.frame.cursorColumn;
}

void writeText(TextScreen& s, std::string_view text, bool endAfter) {
  // Text that does not fit starts on a new line: at column 35 of 40 six cells are free, so seven
  // characters move down whole. From column 1 text is split at the edge instead.
  const int free = s.frame.columns - s.frame.cursorColumn + 1;
  if (static_cast<int>(text.size()) > free && s.frame.cursorColumn != 1) endLine(s);
  for (char c : text) writeChar(s, static_cast<std::uint8_t>(c));
  if (endAfter) endLine(s);
}

void blankAll(TextScreen& s) {
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= maxColumns; ++c) s.frame.cells[r][c] = ScreenCell{' ', 7};
  s.damage.whole = true;
}

// The text printNumber writes: sign position, digits, one blank.
std::string_view numberText(std::int16_t value, char (&buffer)[8]) {
  // Widened to int, since -32768 has no positive std::int16_t; with its sign and blank it takes 7
  // of the 8 characters.
  int magnitude = value < 0 ? -static_cast<int>(value) : value;
  char digits[6];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  buffer[length++] = value < 0 ? '-' : ' ';
  while (n > 0) buffer[length++] = digits[--n];
  buffer[length++] = ' ';
  return std::string_view(buffer, static_cast<std::size_t>(length));
}

}  // namespace

void clearDamage(TextScreen& s) {
  s.damage.from.fill(0);
  s.damage.to.fill(0);
  s.damage.whole = false;
}

const ScreenCell& cellAt(const TextScreen& screen, int row, int column) {
  return screen.frame.cells[row][column];
}

std::uint8_t attributeOf(ScreenColor color) {
  // The top bit carries blinking: colour 30 gives 14 with 0x80, which is 0x8E.
  return static_cast<std::uint8_t>((color % 16) | (color >= 16 ? 0x80 : 0));
}

void setColumns(TextScreen& s, int n) {
  if (n != 40 && n != 80) illegalFunctionCall();
  // Asking for the width already set keeps the cells, the region and the cursor.
  if (n != s.frame.columns) {
    s.frame.columns = n;
    blankAll(s);
    s.printTop = 1;
    s.printBottom = 24;
    s.frame.cursorRow = 1;
    s.frame.cursorColumn = 1;
  }
  hand(s);
}

void clearScreen(TextScreen& s) {
  const std::uint8_t attribute = attributeOf(s.frame.currentColor);
  for (int r = s.printTop; r <= s.printBottom; ++r) blankRow(s, r, attribute);
  // The bottom row is cleared even when it lies outside the region; other rows outside keep their
  // text.
  blankRow(s, screenRows, attribute);
  s.frame.cursorRow = s.printTop;
  s.frame.cursorColumn = 1;
  hand(s);
}

void setColor(TextScreen& s, ScreenColor color) {
  if (color < 0 || color > 31) illegalFunctionCall();
  s.frame.currentColor = color;
  hand(s);
}

void moveTo(TextScreen& s, int row, int column) {
  const bool rowOk = (row >= s.printTop && row <= s.printBottom) || row == screenRows;
  if (!rowOk || column < 1 || column > s.frame.columns) illegalFunctionCall();
  s.frame.cursorRow = row;
  s.frame.cursorColumn = column;
  hand(s);
}

void moveTo(TextScreen& s, int row, int column, bool cursorVisible) {
  // Set first, so that the one hand-over in moveTo carries both changes.
  s.frame.cursorVisible = cursorVisible;
  moveTo(s, row, column);
}

void moveToColumn(TextScreen& s, int column) {
  if (column < 1 || column > s.frame.columns) illegalFunctionCall();
  s.frame.cursorColumn = column;
  hand(s);
}

void printText(TextScreen& s, std::string_view text, bool endAfter) {
  writeText(s, text, endAfter);
  hand(s);
}

void printNumber(TextScreen& s, std::int16_t value, bool endAfter) {
  char buffer[8];
  writeText(s, numberText(value, buffer), endAfter);
  hand(s);
}

void tabTo(TextScreen& s, int column) {
  // Columns past the width wrap round: at width 40, 85 becomes 84 % 40 + 1 = 5, and 0 or less
  // becomes 1.
  const int target = ((std::max(column, 1) - 1) % s.frame.columns) + 1;
  if (target >= s.frame.cursorColumn) {
    for (int i = s.frame.cursorColumn; i < target; ++i) writeChar(s, ' ');
  } else {
    endLine(s);
    for (int i = 1; i < target; ++i) writeChar(s, ' ');
  }
  hand(s);
}

void setPrintRegion(TextScreen& s, int top, int bottom) {
  if (top < 1 || top > bottom || bottom > screenRows) illegalFunctionCall();
  s.printTop = top;
  s.printBottom = bottom;
  s.frame.cursorRow = top;
  s.frame.cursorColumn = 1;
  hand(s);
}

void resetPrintRegion(TextScreen& s) {
  s.printTop = 1;
  // Row 25 joins the region here, unlike after a width change, so a line ended on it scrolls the
  // whole screen.
  s.printBottom = screenRows;
  s.frame.cursorRow = 1;
  s.frame.cursorColumn = 1;
  hand(s);
}

void restoreScreen(TextScreen& s) {
  if (s.frame.columns != s.startColumns) {
    s.frame.columns = s.startColumns;
    blankAll(s);
    s.frame.cursorRow = 1;
    s.frame.cursorColumn = 1;
  }
  s.frame.cursorVisible = true;
  hand(s);
}
