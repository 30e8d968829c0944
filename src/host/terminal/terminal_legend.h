#pragma once
// The keys on screen: what the screen now shown takes (and, in a game, what the two lamps
// count), told from the screen's own cells, for a legend beside or below the 40x25 screen
// where the terminal has room. It is never drawn over a cell of the screen.
#include <string>
#include <vector>

#include "host/screen/screen.h"

namespace termdisplay {

struct LegendEntry {
  std::string key;   // drawn in yellow, "" for none
  std::string text;  // in light grey
  friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};

// The legend of the screen in the cells: the level selection screen, a game, the replay menu;
// none for the title, the exit and anything else. shiftF1 names Shift+F1 for F1 (VTE
// terminals keep plain F1 for their help).
std::vector<LegendEntry> legendFor(const ScreenCells& cells, int columns, bool shiftF1);

// Whether the terminal is a VTE one (GNOME Terminal, xfce4-terminal), which says so in
// VTE_VERSION.
bool vteTerminal();

}  // namespace termdisplay
