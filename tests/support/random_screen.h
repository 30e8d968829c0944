#pragma once
// Random sequences of every text screen operation with legal arguments, from a fixed seed: the
// driver of the damage property tests (a display's copy of the cells built from the damage
// alone equals the model).
#include <random>
#include <string>

#include "console/text_screen.h"

struct RandomScreen {
  std::mt19937 rng;
  TextScreen screen;

  explicit RandomScreen(unsigned seed) : rng(seed) { screen.startColumns = pick(0, 1) ? 80 : 40; }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

  // Rows the cursor may go to: the print region and row 25, its last rows most often, so that
  // lines end there and scroll.
  int row() {
    const TextScreen& s = screen;
    switch (pick(0, 4)) {
      case 0: return s.printBottom;
      case 1: return screenRows;
      case 2: return s.printBottom > s.printTop ? s.printBottom - 1 : s.printTop;
      default: return pick(s.printTop, s.printBottom);
    }
  }

  // Columns near the line's end most often, where the fit rule and the deferred line end act.
  int column() {
    return pick(0, 1) ? pick(screen.frame.columns - 12, screen.frame.columns)
                      : pick(1, screen.frame.columns);
  }

  // Empty, short, about a line's rest, or longer than a line.
  std::string text() {
    const int lengths[] = {0, 1, pick(2, 6), pick(7, 41), pick(42, 90)};
    std::string t(static_cast<std::size_t>(lengths[pick(0, 4)]), ' ');
    for (char& c : t) c = static_cast<char>(pick(0, 255));
    return t;
  }

  // One random operation with legal arguments; returns its name for the failure message.
  std::string step() {
    TextScreen& s = screen;
    switch (pick(0, 19)) {
      case 0: setColumns(s, pick(0, 1) ? 80 : 40); return "setColumns";
      case 1: clearScreen(s); return "clearScreen";
      case 2:
      case 3: setColor(s, pick(0, 31)); return "setColor";
      case 4:
      case 5: moveTo(s, row(), column()); return "moveTo";
      case 6: moveTo(s, row(), column(), pick(0, 1) == 1); return "moveTo with visibility";
      case 7: moveToColumn(s, column()); return "moveToColumn";
      case 8:
      case 9:
      case 10:
      case 11: printText(s, text(), pick(0, 1) == 1); return "printText";
      case 12:
      case 13:
        printNumber(s, static_cast<std::int16_t>(pick(-32768, 32767)), pick(0, 1) == 1);
        return "printNumber";
      case 14: tabTo(s, pick(-3, 2 * maxColumns)); return "tabTo";
      case 15:
      case 16: {
        const int top = pick(1, screenRows);
        setPrintRegion(s, top, pick(top, screenRows));
        return "setPrintRegion";
      }
      case 17: resetPrintRegion(s); return "resetPrintRegion";
      case 18: restoreScreen(s); return "restoreScreen";
      default: {
        // A line end on the last row of the region, or on row 25 below it: the scroll.
        moveTo(s, pick(0, 1) ? s.printBottom : screenRows, column());
        printText(s, "", true);
        return "line end at the bottom";
      }
    }
  }
};
