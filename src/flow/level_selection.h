#pragma once
// The level selection screen: F1 steps the skill, F5 starts a game, Space quits.
#include "console/console.h"
#include "flow/program.h"
#include "play/game_state.h"

FlowStep runLevelSelection(GameState& g, Console& io);
void skillKeyHandler(GameState& g, Console& io);
void startKeyHandler(GameState& g);
