#pragma once
// The player's side of a game: turns, typing a guess, submitting it, giving up.
#include "console/console.h"
#include "play/game_state.h"

// The next key of the type-ahead buffer without waiting: empty, one character, or character 0
// followed by the scan code for a key that gives no character.
Text readKey(Console& io);

void playGame(GameState& g, Console& io);
void startTurn(GameState& g, Console& io);
void giveUp(GameState& g, Console& io);
