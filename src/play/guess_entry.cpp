#include "play/guess_entry.h"

#include <optional>

#include "console/game_clock.h"
#include "console/steps.h"
#include "console/tone_output.h"
#include "play/secret.h"
#include "play/turn_result.h"

namespace {

constexpr ScreenColor gameColor = 14;
constexpr int guessRow = 25;
constexpr int guessColumn = 9;  // first digit of the guess, after "GUESS: ["
constexpr float reminderInterval = 2.0f;

constexpr std::int16_t keyEnter = 13;
constexpr std::int16_t keyBackspace = 8;
constexpr std::int16_t keyEscape = 27;

enum class TurnEnd { Submitted, GivenUp };

void refuseKey(Console& io) { playTone(io, 100, 5.0f); }

// Waits for the next key, sounding the reminder each time the clock passes the deadline.
// Typing does not postpone the deadline.
void waitForKey(GameState& g, Console& io) {
  g.keyText.clear();
  checkEvents(io);
  while (g.keyText.empty()) {
    g.keyText = readKey(io);
    checkEvents(io);
    if (secondsSinceMidnight() > g.reminderDeadline) {
      playTone(io, 2000, 2.0f);
      checkEvents(io);
      g.reminderDeadline = secondsSinceMidnight() + reminderInterval;
      checkEvents(io);
    } else if (g.keyText.empty() && !keysWaiting(io.keyboard)) {
      // Nothing can change before the reminder falls due or the next key.
      idleUntil(io, clockPassesAt(g.reminderDeadline, false));
      checkEvents(io);
    }
  }
}

// Acts on the key of keyCode: submits, erases, types, gives up or refuses. The first test that
// holds decides. Returns how the turn ended, if the key ended it.
std::optional<TurnEnd> actOnKey(GameState& g, Console& io) {
  const int n = digitCount(g);
  if (g.cursorPos > n && g.keyCode == keyEnter) return TurnEnd::Submitted;
  if (g.cursorPos != 1 && g.keyCode == keyBackspace) {
    --g.cursorPos;
    g.guess[static_cast<std::size_t>(g.cursorPos - 1)] = ' ';
  } else if (g.cursorPos <= n && g.keyCode >= '0' && g.keyCode <= '9') {
    g.guess[static_cast<std::size_t>(g.cursorPos - 1)] = static_cast<char>(g.keyCode);
    ++g.cursorPos;
  } else if (g.keyCode == keyEscape) {
    giveUp(g, io);
    checkEvents(io);
    return TurnEnd::GivenUp;
  } else {
    refuseKey(io);
  }
  checkEvents(io);
  return std::nullopt;
}

TurnEnd runKeyLoop(GameState& g, Console& io) {
  for (;;) {
    waitForKey(g, io);
    if (g.keyText.size() != 1) {
      refuseKey(io);  // a key without a character: arrows, F1, F5, ...
      checkEvents(io);
    } else {
      g.keyCode = static_cast<std::uint8_t>(g.keyText[0]);
      checkEvents(io);
      if (const std::optional<TurnEnd> end = actOnKey(g, io)) return *end;
    }
    printAt(io, guessRow, guessColumn, g.guess, false);
  }
}

}  // namespace

Text readKey(Console& io) {
  serviceKeyboard(io);
  PcKey key;
  if (!takeKey(io.keyboard, key)) return Text();
  if (key.code != 0) return Text(1, static_cast<char>(key.code));
  return Text{'\0', static_cast<char>(key.scan)};
}

void playGame(GameState& g, Console& io) {
  setColor(io, gameColor);
  g.turn = 1;
  checkEvents(io);
  for (;;) {
    startTurn(g, io);
    checkEvents(io);
    if (runKeyLoop(g, io) == TurnEnd::GivenUp) return;
    scoreGuess(g);
    checkEvents(io);
    if (showTurnResult(g, io)) return;
    checkEvents(io);
  }
}

void startTurn(GameState& g, Console& io) {
  printAt(io, 3, 1, "TURN:", false);
  printNumber(io, g.turn, true);
  // Nothing on the last row ends its line: that would scroll the print region.
  moveTo(io, guessRow, 1);
  g.guess.assign(static_cast<std::size_t>(digitCount(g)), ' ');
  checkEvents(io);
  printText(io, "GUESS: [", false);
  printText(io, g.guess, false);
  printText(io, "]", false);
  g.cursorPos = 1;
  checkEvents(io);
  g.reminderDeadline = secondsSinceMidnight() + reminderInterval;
  checkEvents(io);
}

void giveUp(GameState& g, Console& io) {
  printAt(io, 24, 1, "ANSWER: ", false);
  printText(io, g.secret, false);
  printText(io, "  ", true);
  // The line's end left the cursor at the start of row 25: blank out the guess line.
  printText(io, std::string(17, ' '), false);
  playTone(io, 300, 5.0f);
  checkEvents(io);
  playTone(io, 100, 10.0f);
  checkEvents(io);
}
