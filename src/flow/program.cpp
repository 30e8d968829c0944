/*
 * Steps through the screens as a state machine: each step yields the next, and one loop dispatches
 * until End returns or a ProgramExit is thrown. All steps share the one GameState and Console that
 * runProgram owns. Both ways out meet in the same cleanup there.
 */
#include "flow/program.h"

#include <cstdio>
#include <exception>

#include "console/steps.h"
#include "flow/level_selection.h"
#include "flow/replay_menu.h"
#include "flow/title.h"
#include "play/guess_entry.h"
#include "play/secret.h"

void startNewGame(GameState& g, Console& io) {
  // Both menus can return with these traps on; left on, F1 or F5 during a game would still run a
  // menu's handler.
  disableKeyTrap(io, 5);
  disableKeyTrap(io, 1);
  clearScreen(io);
  drawBoard(io, g.skill);
  generateSecret(g, io.random);
  checkEvents(io);
}

void exitProgram(GameState&, Console& io) {
  // The title confined printing to rows 3 to 25; lifting that first lets the clear reach rows 1
  // and 2.
  resetPrintRegion(io);
  clearScreen(io);
  setColumns(io, 80);
  setColor(io, 7);
  throw ProgramExit{0, nullptr, 0};
}

namespace {

void runFlow(GameState& g, Console& io) {
  FlowStep step = FlowStep::Title;
  for (;;) {
    switch (step) {
      case FlowStep::Title:
        runTitleSequence(g, io);
        checkEvents(io);
        // Set here, not on the selection screen, so returning from the replay menu keeps the last
        // skill.
        g.skill = 1;
        step = FlowStep::LevelSelection;
        break;
      case FlowStep::LevelSelection: step = runLevelSelection(g, io); break;
      case FlowStep::NewGame:
        startNewGame(g, io);
        step = FlowStep::Play;
        break;
      case FlowStep::Play:
        playGame(g, io);
        step = FlowStep::ReplayMenu;
        break;
      case FlowStep::ReplayMenu: step = runReplayMenu(g, io); break;
      // Needs no break: exitProgram leaves by throwing.
      case FlowStep::Exit: exitProgram(g, io);
      case FlowStep::End: return;
    }
    checkEvents(io);
  }
}

}  // namespace

ProgramExit runProgram() {
  GameState g;
  Console io;
  attachHost(io);
  ProgramExit outcome;
  try {
    runFlow(g, io);
  } catch (const ProgramExit& exit) {
    outcome = exit;
  } catch (const std::exception& error) {
    // A fault of the program itself: still a restored screen and a one-line reason.
    static char message[160];
    // Static because outcome carries the pointer out of this function; text beyond 159 characters
    // is cut.
    std::snprintf(message, sizeof message, "internal error: %s", error.what());
    outcome = ProgramExit{1, message, 0};
  }
  // Every end: the speaker falls silent and the display gets its width and cursor back.
  silenceTones(io.tones);
  restoreScreen(io.screen);
  return outcome;
}
