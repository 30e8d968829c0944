#include "flow/level_selection.h"

#include <cmath>

#include "console/game_clock.h"
#include "console/lamp_board.h"
#include "console/steps.h"
#include "play/guess_entry.h"

static_assert(rightsNotice.size() == 20);

namespace {

struct Label {
  int row;
  int column;
  std::string_view text;
};

// The keys and what they do, at the right edge beside the board.
// clang-format off
constexpr Label keyLabels[] = {
    {10, 37, "<F1>"}, {11, 35, "CHANGE"}, {12, 36, "LEVEL"}, {14, 37, "<F5>"},
    {15, 36, "START"}, {17, 37, "<SP>"},  {18, 37, "QUIT"},
};
// clang-format on

void moveToMarker(Console& io, const GameState& g) {
  moveTo(io, boardRow(digitCount(g)), labelColumn);
}

// What the marker shows: the code length.
std::int16_t codeLength(const GameState& g) { return static_cast<std::int16_t>(digitCount(g)); }

}  // namespace

std::int16_t waitingTonePitch(float r) {
  // Formed in double: rounding 4000·r + 500 to single precision could reach 4500.
  const double whole = std::floor(4000.0 * static_cast<double>(r) + 500.0);
  return static_cast<std::int16_t>(static_cast<int>(whole) + 1000);
}

FlowStep runLevelSelection(GameState& g, Console& io) {
  // The full board: every rung active, whatever the chosen skill.
  g.savedSkill = g.skill;
  g.skill = 7;
  checkEvents(io);
  clearScreen(io);
  drawBoard(io, g.skill);
  printAt(io, 24, 1, rightsNotice, true);
  tabTo(io, 21);
  printText(io, "QUILLBRIDGE SOFTWARE", false);  // ends in column 40: no scroll
  g.skill = g.savedSkill;
  checkEvents(io);

  printAt(io, 10, 1, "SKILL", true);
  printText(io, " ", false);
  printNumber(io, g.skill, true);
  for (const Label& label : keyLabels) printAt(io, label.row, label.column, label.text, true);

  setColor(io, 31);
  moveToMarker(io, g);
  printNumber(io, codeLength(g), true);

  seedRandom(io.random, static_cast<double>(secondsSinceMidnight()));
  checkEvents(io);
  setKeyHandler(io, 1, [&g, &io] { skillKeyHandler(g, io); });
  setKeyHandler(io, 5, [&g] { startKeyHandler(g); });
  enableKeyTrap(io, 1);
  enableKeyTrap(io, 5);
  g.startRequested = 0;
  checkEvents(io);

  // One random beep per pass; playTone waits for the previous pass's beep, which paces the loop.
  for (;;) {
    const float r = randomUnit(io.random);
    playTone(io, waitingTonePitch(r), 2.0f);
    checkEvents(io);
    const Text key = readKey(io);
    if (key == " ") return FlowStep::Exit;  // before the flag: Space wins within a pass
    checkEvents(io);
    if (g.startRequested != 0) break;
    checkEvents(io);
  }
  // The traps stay enabled until the game start disables them.
  return FlowStep::NewGame;
}

void skillKeyHandler(GameState& g, Console& io) {
  // The old marker becomes a steady label again.
  moveToMarker(io, g);
  setColor(io, 14);
  printNumber(io, codeLength(g), true);
  ++g.skill;
  if (g.skill == 8) g.skill = 1;
  checkEvents(io);
  moveTo(io, 11, 2);
  printNumber(io, g.skill, true);
  setColor(io, 31);
  moveToMarker(io, g);
  printNumber(io.screen, codeLength(g), true);  // last: the check that ran the handler follows
}

void startKeyHandler(GameState& g) { toggleFlag(g.startRequested); }
