#pragma once
// The animated title, shown once at start.
#include "console/console.h"
#include "play/game_state.h"

void runTitleSequence(GameState& g, Console& io);
