#include "flow/level_selection.h"

#include <cmath>

#include "console/game_clock.h"
#include "console/lamp_board.h"
#include "play/guess_entry.h"

static_assert(rightsNotice.size() == 20);

namespace {

void moveToMarker(TextScreen& s, const GameState& g) {
  moveTo(s, boardRow(digitCount(g)), labelColumn);
}

void printLabel(Console& io, int row, int column, std::string_view text) {
  moveTo(io.screen, row, column);
  checkEvents(io);
  printText(io.screen, text, true);
  checkEvents(io);
}

}  // namespace

std::int16_t waitingTonePitch(float r) {
  // Formed in double: rounding 4000·r + 500 to single precision could reach 4500.
  const double whole = std::floor(4000.0 * static_cast<double>(r) + 500.0);
  return static_cast<std::int16_t>(static_cast<int>(whole) + 1000);
}

FlowStep runLevelSelection(GameState& g, Console& io) {
  TextScreen& s = io.screen;
  // The full board: every rung active, whatever the chosen skill.
  g.savedSkill = g.skill;
  g.skill = 7;
  checkEvents(io);
  clearScreen(s);
  checkEvents(io);
  drawBoard(s, g.skill);
  checkEvents(io);
  moveTo(s, 24, 1);
  checkEvents(io);
  printText(s, rightsNotice, true);
  checkEvents(io);
  tabTo(s, 21);
  checkEvents(io);
  printText(s, "QUILLBRIDGE SOFTWARE", false);  // ends in column 40: no scroll
  checkEvents(io);
  g.skill = g.savedSkill;
  checkEvents(io);

  moveTo(s, 10, 1);
  checkEvents(io);
  printText(s, "SKILL", true);
  checkEvents(io);
  printText(s, " ", false);
  checkEvents(io);
  printNumber(s, g.skill, true);
  checkEvents(io);

  printLabel(io, 10, 37, "<F1>");
  printLabel(io, 11, 35, "CHANGE");
  printLabel(io, 12, 36, "LEVEL");
  printLabel(io, 14, 37, "<F5>");
  printLabel(io, 15, 36, "START");
  printLabel(io, 17, 37, "<SP>");
  printLabel(io, 18, 37, "QUIT");

  setColor(s, 31);
  checkEvents(io);
  moveToMarker(s, g);
  checkEvents(io);
  printNumber(s, static_cast<std::int16_t>(digitCount(g)), true);
  checkEvents(io);

  seedRandom(io.random, static_cast<double>(secondsSinceMidnight()));
  checkEvents(io);

  setKeyHandler(io.traps, 1, [&g, &io] { skillKeyHandler(g, io); });
  checkEvents(io);
  setKeyHandler(io.traps, 5, [&g] { startKeyHandler(g); });
  checkEvents(io);
  enableKeyTrap(io.traps, 1);
  checkEvents(io);
  enableKeyTrap(io.traps, 5);
  checkEvents(io);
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
  TextScreen& s = io.screen;
  // The old marker becomes a steady label again.
  moveToMarker(s, g);
  checkEvents(io);
  setColor(s, 14);
  checkEvents(io);
  printNumber(s, static_cast<std::int16_t>(digitCount(g)), true);
  checkEvents(io);
  ++g.skill;
  if (g.skill == 8) g.skill = 1;
  checkEvents(io);
  moveTo(s, 11, 2);
  checkEvents(io);
  printNumber(s, g.skill, true);
  checkEvents(io);
  setColor(s, 31);
  checkEvents(io);
  moveToMarker(s, g);
  checkEvents(io);
  printNumber(s, static_cast<std::int16_t>(digitCount(g)), true);
}

void startKeyHandler(GameState& g) { toggleFlag(g.startRequested); }
