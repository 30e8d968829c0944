#pragma once
// The machine the game runs on: one screen, one set of key traps, one keyboard, one speaker
// and one random generator, created at start and living until the program ends.
#include "console/key_trap.h"
#include "console/keyboard.h"
#include "console/random_source.h"
#include "console/text_screen.h"
#include "console/tone_output.h"

struct Console {
  TextScreen screen;
  KeyTrap traps;
  Keyboard keyboard;
  ToneOutput tones;
  RandomSource random;
};

// Connects the console to the host it runs on.
void attachHost(Console& io);

// Serves the keyboard, then collects trapped presses and starts at most one handler. Called
// between the program's steps and in every waiting loop.
void checkEvents(Console& io);
