#pragma once
// The level selection screen: the full board, the skill with a blinking marker on the rung of
// its code length, and random beeps while it waits. F1 steps the skill, F5 starts a game,
// Space quits.
#include <string_view>

#include "console/console.h"
#include "flow/program.h"
#include "play/game_state.h"

// The maker's notice on row 24: exactly 20 characters.
inline constexpr std::string_view rightsNotice = "(C) 1990 QUILLBRIDGE";

// NewGame after F5, Exit after Space.
FlowStep runLevelSelection(GameState& g, Console& io);

// F1: the next skill (1 to 7, then 1 again); the marker moves with it.
void skillKeyHandler(GameState& g, Console& io);

// F5, here and on the replay menu: toggles startRequested.
void startKeyHandler(GameState& g);

// The pitch of a waiting tone for a random number r in [0, 1): 1500 to 5499 Hz.
std::int16_t waitingTonePitch(float r);
