#pragma once
// The colour text screen: 25 rows of 40 or 80 cells, a cursor, a current colour and a print
// region. The model is pure; after each operation it hands its damage to `present`, which
// puts it on the display before the operation returns.
#include <array>
#include <cstdint>
#include <string_view>

// Colour numbers 0..31: the value modulo 16 is the foreground, 16 and up blink.
using ScreenColor = int;

struct ScreenCell {
  std::uint8_t code = ' ';     // code page 437 character
  std::uint8_t attribute = 7;  // bits 0-3 foreground, 4-6 background, 7 blink

  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

inline constexpr int screenRows = 25;
inline constexpr int maxColumns = 80;

// The cells of a screen, [row][column], both from 1.
using ScreenCells = std::array<std::array<ScreenCell, maxColumns + 1>, screenRows + 1>;

// Which cells changed since the display last saw the screen: per row, a span of columns.
struct ScreenDamage {
  std::array<std::uint8_t, screenRows + 1> from{};  // first changed column, 0 = row clean
  std::array<std::uint8_t, screenRows + 1> to{};    // last changed column
  bool whole = true;                                // everything, e.g. after a change of width
};

struct TextScreen {
  int columns = 80;
  ScreenCells cells{};
  int cursorRow = 1;
  int cursorColumn = 1;  // columns + 1: past the end of the line
  bool cursorVisible = false;
  ScreenColor currentColor = 7;
  int printTop = 1;
  int printBottom = 24;
  int startColumns = 80;  // the width the display had at start, given back by restoreScreen

  ScreenDamage damage;
  void (*present)(TextScreen&) = nullptr;  // where each operation's changes go; none in tests
};

// The display has taken the changes.
void clearDamage(TextScreen& screen);

// Copies the cells that changed since the last clearDamage into a display's copy of them and
// returns what that was: every cell when the damage is whole or when `whole` asks for it (a
// copy that holds nothing yet, or one of another width), else each row's changed span.
ScreenDamage applyDamage(const TextScreen& screen, ScreenCells& mirror, bool whole = false);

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
