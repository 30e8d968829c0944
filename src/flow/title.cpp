#include "flow/title.h"

// Placeholder until the animation lands: the 40-column screen, cleared.
void runTitleSequence(GameState&, Console& io) {
  setColumns(io.screen, 40);
  checkEvents(io);
  clearScreen(io.screen);
  checkEvents(io);
}
