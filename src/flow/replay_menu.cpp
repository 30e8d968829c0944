#include "flow/replay_menu.h"

// Placeholder until the menu lands.
FlowStep runReplayMenu(GameState&, Console&) { return FlowStep::End; }
void changeLevelKeyHandler(GameState& g) { toggleFlag(g.changeLevelRequested); }
