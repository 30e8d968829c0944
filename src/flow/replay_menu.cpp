#include "flow/replay_menu.h"

#include <string_view>

#include "host/host.h"

FlowStep runReplayMenu(GameState& g, Console& io) {
  TextScreen& s = io.screen;
  setColor(s, 14);
  checkEvents(io);
  moveTo(s, 10, 1);
  checkEvents(io);
  // Each line ends, so each starts a row; the empty one leaves row 12 as it was.
  for (std::string_view line : {"<F5>", "AGAIN", "", "<F1>", "CHANGE", "LEVELS"}) {
    printText(s, line, true);
    checkEvents(io);
  }
  g.startRequested = 0;
  g.changeLevelRequested = 0;
  checkEvents(io);
  enableKeyTrap(io.traps, 5);  // F5 keeps the level selection screen's handler
  checkEvents(io);
  setKeyHandler(io.traps, 1, [&g] { changeLevelKeyHandler(g); });
  checkEvents(io);
  enableKeyTrap(io.traps, 1);

  // Nothing happens while the menu waits but the event checks; between them the program
  // sleeps until input arrives.
  for (;;) {
    checkEvents(io);
    if (g.changeLevelRequested != 0 || g.startRequested != 0) break;
    if (io.traps.queued == 0 && !io.traps.checkNeeded) idleUntil(io, host::noDeadline);
  }
  checkEvents(io);
  if (g.startRequested != 0) return FlowStep::NewGame;
  checkEvents(io);
  if (g.changeLevelRequested != 0) return FlowStep::LevelSelection;
  checkEvents(io);
  return FlowStep::End;
}

void changeLevelKeyHandler(GameState& g) { toggleFlag(g.changeLevelRequested); }
