#pragma once
// The secret code and the scoring of a guess against it.
#include "console/random_source.h"
#include "play/game_state.h"

// A new secret of digitCount digits, one randomUnit draw per digit, first digit first.
void generateSecret(GameState& g, RandomSource& random);

// Sets exactCount (right digit, right place) and digitMatchCount (guess digits found in the
// secret, each secret digit counted once) for a full guess.
void scoreGuess(GameState& g);

// Both counts equal the code length.
bool isWinningGuess(const GameState& g);
