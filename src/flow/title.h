#pragma once
// The animated title, shown once at start: the maker's banner and "PRESENTS" revealed from
// the right, a sparkle that dissolves them, then the title word and the slogan on rows 1 and
// 2, which stay there for the whole run.
#include <string_view>

#include "console/console.h"
#include "play/game_state.h"

void runTitleSequence(GameState& g, Console& io);

// Prints a 40-character text on a row from right to left, one character per clock tick.
void revealLine(Console& io, std::string_view text, int row);

// The screen column of a sparkle step's letter.
int sparkleColumn(int row, int position);

// The 27 sparkle steps as (row, position) pairs, one per banner letter.
inline constexpr int sparkleSteps = 27;
extern const int sparkleList[2 * sparkleSteps];
