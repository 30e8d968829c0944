#include "play/turn_result.h"

#include "console/game_clock.h"
#include "console/lamp_board.h"
#include "console/steps.h"
#include "console/tone_output.h"
#include "play/secret.h"

namespace {

constexpr char litLampText[] = {litLamp, '\0'};
constexpr char unlitLampText[] = {unlitLamp, '\0'};
constexpr char tenLines[] = "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4";
constexpr char hiddenCode[] = "417508";
constexpr ScreenColor winColor = 31;

// A tone, then a wait, each a step.
void toneThenWait(Console& io, std::int16_t frequency, float duration, float wait) {
  playTone(io, frequency, duration);
  checkEvents(io);
  waitSeconds(io, wait);
  checkEvents(io);
}

// One rung's tone in either sweep: it rises with the rung.
void sweepTone(Console& io, int rung) {
  toneThenWait(io, static_cast<std::int16_t>(50 * rung + 50), 2.0f, 0.002f);
}

}  // namespace

bool showTurnResult(GameState& g, Console& io) {
  const int n = digitCount(g);

  // Upward: both lamps of every rung light up, bottom to top.
  for (g.loopIndex = 0; g.loopIndex <= 8; ++g.loopIndex) {
    const int i = g.loopIndex;
    setColor(io, rungColor(i, n));
    printAt(io, boardRow(i), leftLampColumn, litLampText, false);
    moveToColumn(io, rightLampColumn);
    printText(io, litLampText, true);
    sweepTone(io, i);
  }

  // Downward: every lamp goes out again except the left one on the rung of the digits in
  // common and the right one on the rung of the exact digits.
  for (g.loopIndex = 8; g.loopIndex >= 0; --g.loopIndex) {
    const int i = g.loopIndex;
    setColor(io, rungColor(i, n));
    if (g.digitMatchCount != i) printAt(io, boardRow(i), leftLampColumn, unlitLampText, true);
    if (g.exactCount != i) printAt(io, boardRow(i), rightLampColumn, unlitLampText, true);
    sweepTone(io, i);
  }

  if (g.exactCount != n) {
    printAt(io, 24, 1, " LAST: [", false);
    printText(io, g.guess, false);
    printText(io, "]", true);
  }
  if (g.guess == hiddenCode) printAt(io, 24, 1, "   MOONCREST   ", true);

  ++g.turn;
  checkEvents(io);
  if (isWinningGuess(g)) {
    showWin(g, io);
    checkEvents(io);
    return true;
  }
  return false;
}

void showWin(GameState& g, Console& io) {
  setColor(io, winColor);
  printAt(io, boardRow(g.exactCount), leftLampColumn, litLampText, false);
  printText(io, tenLines, false);
  printNumber(io, g.exactCount, false);
  printText(io, tenLines, false);
  printText(io, litLampText, true);
  for (g.loopIndex = 0; g.loopIndex <= 30; ++g.loopIndex) toneThenWait(io, 3000, 1.0f, 0.1f);
}
