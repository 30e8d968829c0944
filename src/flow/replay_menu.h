#pragma once
// The menu after a game, written over the finished game: F5 plays again at the same skill,
// F1 goes to the level selection screen.
#include "console/console.h"
#include "flow/program.h"
#include "play/game_state.h"

// NewGame after F5, LevelSelection after F1; End when a later press has cleared the flag
// that ended the wait, so that neither is set when the menu tests them.
FlowStep runReplayMenu(GameState& g, Console& io);

// F1 on this menu: toggles changeLevelRequested.
void changeLevelKeyHandler(GameState& g);
