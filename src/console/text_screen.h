#pragma once
// The colour text screen: 25 rows of 40 or 80 cells, a cursor, a current colour and a print
// region. The model is pure; after each operation it hands its damage to `present`, which
// puts it on the display before the operation returns.
#include <cstdint>
#include <string_view>

#include "host/screen/screen.h"

// Colour numbers 0..31: the value modulo 16 is the foreground, 16 and up blink.
using ScreenColor = int;

struct TextScreen {
  ScreenFrame frame;  // the cells, the width, the cursor and the colour: what a display shows
  int printTop = 1;
  int printBottom = 24;
  int startColumns = 80;  // the width the display had at start, given back by restoreScreen

  ScreenDamage damage;
  // Where each operation's changes go (the frame and what changed since the last call); none
  // in tests. The damage is cleared after each call.
  void (*present)(const ScreenFrame&, const ScreenDamage&) = nullptr;
};

// The display has taken the changes.
void clearDamage(TextScreen& screen);

const ScreenCell& cellAt(const TextScreen& screen, int row, int column);
std::uint8_t attributeOf(ScreenColor color);

void setColumns(TextScreen& screen, int n);
void clearScreen(TextScreen& screen);
void setColor(TextScreen& screen, ScreenColor color);
void moveTo(TextScreen& screen, int row, int column);
void moveTo(TextScreen& screen, int row, int column, bool cursorVisible);
void moveToColumn(TextScreen& screen, int column);
void printText(TextScreen& screen, std::string_view text, bool endLine);
void printNumber(TextScreen& screen, std::int16_t value, bool endLine);
void tabTo(TextScreen& screen, int column);
void setPrintRegion(TextScreen& screen, int top, int bottom);
void resetPrintRegion(TextScreen& screen);
void restoreScreen(TextScreen& screen);
