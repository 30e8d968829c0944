/*
 * Draws the board from the top rung down, each as left piece, number and right piece.
 */
#include "console/lamp_board.h"

namespace {
// Eleven characters from column 9 end at 19; the number takes 20 to 22, so the right lamp lands on
// 33.
constexpr char leftPiece[] = "\xf9\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4";
constexpr char rightPiece[] = "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xf9";
}  // namespace

void drawBoard(TextScreen& screen, int skill) {
  for (int n = 8; n >= 0; --n) {
    setColor(screen, rungColor(n, skill + 1));
    moveTo(screen, boardRow(n), leftLampColumn);
    printText(screen, leftPiece, false);
    printNumber(screen, static_cast<std::int16_t>(n), false);
    printText(screen, rightPiece, true);
  }
}
