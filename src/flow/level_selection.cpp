#include "flow/level_selection.h"

// Placeholder until the screen lands.
FlowStep runLevelSelection(GameState&, Console&) { return FlowStep::Exit; }
void skillKeyHandler(GameState&, Console&) {}
void startKeyHandler(GameState& g) { toggleFlag(g.startRequested); }
