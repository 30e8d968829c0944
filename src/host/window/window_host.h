#pragma once
// The window front end: the game on the PC's own screen in a window (SDL2 video), with the
// PC's font, palette and blink, and the keyboard read as physical keys. The clocks and the
// speaker are those of every native host (native/).
#include <string>

#include "host/native/process_end.h"

namespace windowhost {

// Loads the font, then opens the window. Prints nothing. On failure returns false with a
// one-line reason; nothing is left open.
bool open(const std::string& fontPath, std::string& error);

// Closes the window and the audio device.
void close();

// The end of a run: closes the window, prints the outcome's message on standard output and,
// when a signal ended the program, dies by that signal. Returns the exit status.
int finish(const ProgramExit& outcome);

// A whole program in the window: opens it (or says in one line, after "name: ", why it
// cannot, and returns 1), runs body and finishes, as terminalhost::run does for the terminal.
// The program's own (window_loader.cpp) opens the SDL module first, and runs the module's.
int run(const char* name, const std::string& fontPath, ProgramExit (*body)());

}  // namespace windowhost
