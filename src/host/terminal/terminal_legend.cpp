// The keys on screen (see terminal_legend.h).
#include "host/terminal/terminal_legend.h"

#include <cstdlib>

namespace termdisplay {

namespace {

// Row and column index the cells directly, with the callers counting from 1. Text that would run
// past the last column fails before its cell is read; the row is not checked, so it must exist in
// the cells.
bool textAtCell(const ScreenCells& cells, int columns, int row, int column, const char* text) {
  for (int i = 0; text[i] != 0; ++i, ++column)
    if (column > columns ||
        cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].code !=
            static_cast<std::uint8_t>(text[i]))
      return false;
  return true;
}

}  // namespace

std::vector<LegendEntry> legendFor(const ScreenCells& cells, int columns, bool shiftF1) {
  if (columns != 40) return {};
  const auto textAt = [&](int row, int column, const char* text) {
    return textAtCell(cells, columns, row, column, text);
  };
  const std::string f1 = shiftF1 ? "Shift+F1" : "F1";
  // Two texts far apart must both match before a screen is recognised. "<SP>" from column 37 ends
  // exactly at column 40, the last one allowed.
  if (textAt(10, 1, "SKILL") && textAt(17, 37, "<SP>"))
    return {{f1, "skill"}, {"F5", "start"}, {"Space", "quit"}};
  if (textAt(11, 1, "AGAIN") && textAt(15, 1, "LEVELS"))
    return {{"F5", "play again"}, {f1, "levels"}};
  // Entries with an empty key carry lamp text, each split over two lines.
  if (textAt(3, 1, "TURN:") && textAt(25, 1, "GUESS: ["))
    return {{"0-9", "guess"},           {"Bksp", "erase"},         {"Enter", "score"},
            {"Esc", "give up"},         {"", "left lamp: digits"}, {"", " in the code"},
            {"", "right lamp: digits"}, {"", " in their place"}};
  return {};
}

bool vteTerminal() {
  // A variable that is set but empty counts as not set.
  const char* version = std::getenv("VTE_VERSION");
  return version != nullptr && *version != 0;
}

}  // namespace termdisplay
