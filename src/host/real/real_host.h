#pragma once
// Opening and closing the real host: the terminal, the audio device, the signal handlers.
#include <string>

#include "host/program_exit.h"

namespace realhost {

// Takes over the terminal (standard input and output must be one). Prints nothing. On failure
// returns false with a one-line reason, leaving the terminal as it was.
bool open(std::string& error);

// Gives the terminal back as it was found and closes the audio device.
void close();

// The end of a run: closes the host, shows the outcome's message on the restored terminal
// and, when a signal ended the program, dies by that signal. Returns the exit status.
int finish(const ProgramExit& outcome);

}  // namespace realhost
