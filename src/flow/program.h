#pragma once
// The program's line of control, from start to exit.
#include "console/console.h"
#include "console/program_exit.h"
#include "play/game_state.h"

enum class FlowStep { Title, LevelSelection, NewGame, Play, ReplayMenu, Exit, End };

void startNewGame(GameState& g, Console& io);
[[noreturn]] void exitProgram(GameState& g, Console& io);

// Runs the whole program on the attached host and returns how it ended, after the speaker
// has been silenced and the screen restored.
ProgramExit runProgram();
