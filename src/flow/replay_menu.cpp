#include "flow/replay_menu.h"

#include <string_view>

#include "console/steps.h"
#include "host/host.h"

FlowStep runReplayMenu(GameState& g, Console& io) {
  setColor(io, 14);
  moveTo(io, 10, 1);
  // Each line ends, so each starts a row; the empty one leaves row 12 as it was.
  for (std::string_view line : {"<F5>", "AGAIN", "", "<F1>", "CHANGE", "LEVELS"})
    printText(io, line, true);
  g.startRequested = 0;
  g.changeLevelRequested = 0;
  checkEvents(io);
  enableKeyTrap(io, 5);  // F5 keeps the level selection screen's handler
  setKeyHandler(io, 1, [&g] { changeLevelKeyHandler(g); });
  enableKeyTrap(io.traps, 1);  // the wait begins with a check

  // Nothing happens while the menu waits but the event checks; between them the program
  // sleeps until input arrives.
  for (;;) {
    checkEvents(io);
    if (g.changeLevelRequested != 0 || g.startRequested != 0) break;
    if (!eventsPending(io.traps)) idleUntil(io, host::noDeadline);
  }
  checkEvents(io);
  if (g.startRequested != 0) return FlowStep::NewGame;
  checkEvents(io);
  if (g.changeLevelRequested != 0) return FlowStep::LevelSelection;
  checkEvents(io);
  return FlowStep::End;
}

void changeLevelKeyHandler(GameState& g) { toggleFlag(g.changeLevelRequested); }
