#pragma once
// What the display shows besides the screen's cells: the size notice on a terminal the
// screen does not fit, and the game's name in the terminal's title when the screen's first
// row, which holds only that name, is left out.
#include <string>

namespace termdisplay {

// The sizes the notice speaks of: the terminal's (as the library has it, and as the
// terminal reports it, perhaps larger than the display takes on) and the display's limits.
struct NoticeSizes {
  int rows, width;                  // the library's screen, in which the notice is drawn
  int reportedRows, reportedWidth;  // the terminal's own
  int neededRows, neededWidth;      // the whole screen's size
  int fewestRows;                   // the fewest rows it is shown in, some rows left out
  int largestRows, largestWidth;    // the largest the display takes on
};

// The longest wording that fits the screen, broken over lines where it must, centred: the
// size needed and the size now, both always whole, and below them what to do where there is
// room ("make the window taller or the font smaller").
void drawSizeNotice(const NoticeSizes& sizes);

// The game's name in the terminal's title, in xterm's form where the terminal type takes it
// (the title it had pushed on xterm's title stack, to come back), else through the
// description's status line where it has one. Once; restoreTitle undoes it.
void showTitle();
void restoreTitle();

// What gives the terminal's title back while the game's name is in it ("" when it is not),
// for the emergency restore.
std::string titleRestoreBytes();

}  // namespace termdisplay
