#pragma once
// The program's steps. Between every two of its steps the program checks for function-key
// events (checkEvents); each operation here is one step, an operation on the screen, the
// board or the key traps, followed by that check, so that a screen's code reads as the list
// of its steps. The same operations on the TextScreen or the KeyTrap themselves make no
// check: they are what a step does inside.
#include <cstdint>
#include <string_view>

#include "console/console.h"

void setColumns(Console& io, int n);
void clearScreen(Console& io);
void setColor(Console& io, ScreenColor color);
void moveTo(Console& io, int row, int column);
void moveTo(Console& io, int row, int column, bool cursorVisible);
void moveToColumn(Console& io, int column);
void printText(Console& io, std::string_view text, bool endLine);
void printNumber(Console& io, std::int16_t value, bool endLine);
void tabTo(Console& io, int column);
void setPrintRegion(Console& io, int top, int bottom);
void resetPrintRegion(Console& io);

// Two steps: moveTo, then printText.
void printAt(Console& io, int row, int column, std::string_view text, bool endLine);

void drawBoard(Console& io, int skill);

void setKeyHandler(Console& io, int key, KeyHandler handler);
void enableKeyTrap(Console& io, int key);
void disableKeyTrap(Console& io, int key);
