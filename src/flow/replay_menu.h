#pragma once
// The menu after a game: F5 plays again, F1 changes the level.
#include "console/console.h"
#include "flow/program.h"
#include "play/game_state.h"

FlowStep runReplayMenu(GameState& g, Console& io);
void changeLevelKeyHandler(GameState& g);
