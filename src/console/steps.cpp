/*
 * Pairs each screen, board or trap operation with a checkEvents call made after it. A key handler
 * can therefore run before a step returns, and what it does to the cursor or colour is there for
 * the next step. The io.screen or io.traps argument selects the overload that makes no check.
 */
#include "console/steps.h"

#include <utility>

#include "console/lamp_board.h"

void setColumns(Console& io, int n) {
  setColumns(io.screen, n);
  checkEvents(io);
}
void clearScreen(Console& io) {
  clearScreen(io.screen);
  checkEvents(io);
}
void setColor(Console& io, ScreenColor color) {
  setColor(io.screen, color);
  checkEvents(io);
}
void moveTo(Console& io, int row, int column) {
  moveTo(io.screen, row, column);
  checkEvents(io);
}
void moveTo(Console& io, int row, int column, bool cursorVisible) {
  moveTo(io.screen, row, column, cursorVisible);
  checkEvents(io);
}
void moveToColumn(Console& io, int column) {
  moveToColumn(io.screen, column);
  checkEvents(io);
}
void printText(Console& io, std::string_view text, bool endLine) {
  printText(io.screen, text, endLine);
  checkEvents(io);
}
void printNumber(Console& io, std::int16_t value, bool endLine) {
  printNumber(io.screen, value, endLine);
  checkEvents(io);
}
void tabTo(Console& io, int column) {
  tabTo(io.screen, column);
  checkEvents(io);
}
void setPrintRegion(Console& io, int top, int bottom) {
  setPrintRegion(io.screen, top, bottom);
  checkEvents(io);
}
void resetPrintRegion(Console& io) {
  resetPrintRegion(io.screen);
  checkEvents(io);
}

// A handler may run between the two steps, so text lands at the given place only if that handler
// leaves the cursor there.
void printAt(Console& io, int row, int column, std::string_view text, bool endLine) {
  moveTo(io, row, column);
  printText(io, text, endLine);
}

// The whole board is one step: no handler can run between its rungs.
void drawBoard(Console& io, int skill) {
  drawBoard(io.screen, skill);
  checkEvents(io);
}

void setKeyHandler(Console& io, int key, KeyHandler handler) {
  setKeyHandler(io.traps, key, std::move(handler));
  checkEvents(io);
}
void enableKeyTrap(Console& io, int key) {
  enableKeyTrap(io.traps, key);
  checkEvents(io);
}
// The trap is off before the check, so a press first read there goes to the type-ahead buffer.
void disableKeyTrap(Console& io, int key) {
  disableKeyTrap(io.traps, key);
  checkEvents(io);
}
