#pragma once
// The result of a scored guess on the lamp board: the two sweeps, the last-guess line, the
// hidden message, and the win display.
#include "console/console.h"
#include "play/game_state.h"

// Shows the counts that scoreGuess has just set, counts the turn and, for a winning guess,
// runs showWin. True when the guess won.
bool showTurnResult(GameState& g, Console& io);

// The top active rung redrawn blinking, then 31 high beeps.
void showWin(GameState& g, Console& io);
