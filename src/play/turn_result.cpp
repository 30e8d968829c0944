#include "play/turn_result.h"

#include "console/game_clock.h"
#include "console/lamp_board.h"
#include "console/tone_output.h"
#include "play/secret.h"

namespace {

constexpr char litLampText[] = {litLamp, '\0'};
constexpr char unlitLampText[] = {unlitLamp, '\0'};
constexpr char tenLines[] = "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4";
constexpr char hiddenCode[] = "417508";
constexpr ScreenColor winColor = 31;

// One rung's tone in either sweep: it rises with the rung.
std::int16_t sweepFrequency(int rung) { return static_cast<std::int16_t>(50 * rung + 50); }

}  // namespace

bool showTurnResult(GameState& g, Console& io) {
  TextScreen& s = io.screen;
  const int n = digitCount(g);

  // Upward: both lamps of every rung light up, bottom to top.
  for (g.loopIndex = 0; g.loopIndex <= 8; ++g.loopIndex) {
    const int i = g.loopIndex;
    setColor(s, rungColor(i, n));
    checkEvents(io);
    moveTo(s, boardRow(i), leftLampColumn);
    checkEvents(io);
    printText(s, litLampText, false);
    checkEvents(io);
    moveToColumn(s, rightLampColumn);
    checkEvents(io);
    printText(s, litLampText, true);
    checkEvents(io);
    playTone(io, sweepFrequency(i), 2.0f);
    checkEvents(io);
    waitSeconds(io, 0.002f);
    checkEvents(io);
  }

  // Downward: every lamp goes out again except the left one on the rung of the digits in
  // common and the right one on the rung of the exact digits.
  for (g.loopIndex = 8; g.loopIndex >= 0; --g.loopIndex) {
    const int i = g.loopIndex;
    setColor(s, rungColor(i, n));
    checkEvents(io);
    if (g.digitMatchCount != i) {
      moveTo(s, boardRow(i), leftLampColumn);
      checkEvents(io);
      printText(s, unlitLampText, true);
      checkEvents(io);
    }
    if (g.exactCount != i) {
      moveTo(s, boardRow(i), rightLampColumn);
      checkEvents(io);
      printText(s, unlitLampText, true);
      checkEvents(io);
    }
    playTone(io, sweepFrequency(i), 2.0f);
    checkEvents(io);
    waitSeconds(io, 0.002f);
    checkEvents(io);
  }

  if (g.exactCount != n) {
    moveTo(s, 24, 1);
    checkEvents(io);
    printText(s, " LAST: [", false);
    checkEvents(io);
    printText(s, g.guess, false);
    checkEvents(io);
    printText(s, "]", true);
    checkEvents(io);
  }

  if (g.guess == hiddenCode) {
    moveTo(s, 24, 1);
    checkEvents(io);
    printText(s, "   MOONCREST   ", true);
    checkEvents(io);
  }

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
  TextScreen& s = io.screen;
  setColor(s, winColor);
  checkEvents(io);
  moveTo(s, boardRow(g.exactCount), leftLampColumn);
  checkEvents(io);
  printText(s, litLampText, false);
  checkEvents(io);
  printText(s, tenLines, false);
  checkEvents(io);
  printNumber(s, g.exactCount, false);
  checkEvents(io);
  printText(s, tenLines, false);
  checkEvents(io);
  printText(s, litLampText, true);
  checkEvents(io);
  for (g.loopIndex = 0; g.loopIndex <= 30; ++g.loopIndex) {
    playTone(io, 3000, 1.0f);
    checkEvents(io);
    waitSeconds(io, 0.1f);
    checkEvents(io);
  }
}
