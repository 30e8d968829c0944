#pragma once
// The text screen as data: what the game hands a display at each present, and what a display
// keeps a copy of. The bottom of the tree: the console and every host include it, it includes
// nothing of either.
#include <array>
#include <cstdint>

inline constexpr int screenRows = 25;
inline constexpr int maxColumns = 80;

struct ScreenCell {
  std::uint8_t code = ' ';     // code page 437 character
  std::uint8_t attribute = 7;  // bits 0-3 foreground, 4-6 background, 7 blink

  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// The rows that no screen of the game ever writes (tests/unit/screen_rows_test.cpp holds the
// game to it), in the order in which a display of fewer than 25 rows leaves them out.
inline constexpr int rowsNeverWritten[] = {23, 4, 22};

// The cells of a screen, [row][column], both from 1.
using ScreenCells = std::array<std::array<ScreenCell, maxColumns + 1>, screenRows + 1>;

// What a display shows: 25 rows of 40 or 80 cells, and the cursor.
struct ScreenFrame {
  int columns = 80;
  ScreenCells cells{};
  int cursorRow = 1;
  int cursorColumn = 1;  // columns + 1: past the end of the line
  bool cursorVisible = false;
  int currentColor = 7;  // the colour (0..31) text is printed in next, for what follows the game
};

// Which cells changed since the display last saw the screen: per row, a span of columns.
struct ScreenDamage {
  std::array<std::uint8_t, screenRows + 1> from{};  // first changed column, 0 = row clean
  std::array<std::uint8_t, screenRows + 1> to{};    // last changed column
  bool whole = true;                                // everything, e.g. after a change of width

  bool clean() const {
    if (whole) return false;
    for (const std::uint8_t f : from)
      if (f != 0) return false;
    return true;
  }
};

// Copies the damaged cells of a frame into a display's copy of them and returns what that
// was: every cell when the damage is whole or when `whole` asks for it (a copy that holds
// nothing yet, or one of another width), else each row's changed span.
inline ScreenDamage applyDamage(const ScreenFrame& frame, const ScreenDamage& damage,
                                ScreenCells& mirror, bool whole = false) {
  ScreenDamage applied = damage;
  applied.whole = applied.whole || whole;
  if (applied.whole) {
    mirror = frame.cells;
    return applied;
  }
  for (std::size_t r = 1; r <= screenRows; ++r) {
    if (applied.from[r] == 0) continue;
    for (int c = applied.from[r]; c <= applied.to[r]; ++c) mirror[r][c] = frame.cells[r][c];
  }
  return applied;
}
