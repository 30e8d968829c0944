#pragma once
// Opening and closing the real host: the terminal, the audio device, the signal handlers.
#include <string>

#include "host/native/process_end.h"

namespace terminalhost {

// Takes over the terminal (standard input and output must be one). Prints nothing. On failure
// returns false with a one-line reason, leaving the terminal as it was.
bool open(std::string& error);

// Gives the terminal back as it was found and closes the audio device.
void close();

// The end of a run: closes the host, shows the outcome's message on the restored terminal
// and, when a signal ended the program, dies by that signal. Returns the exit status.
int finish(const ProgramExit& outcome);

// A whole program on the real host: opens it (or says in one line, after "name: ", why it
// cannot, and returns 1), runs body, which returns how it ended once it has silenced the
// speaker and restored its screen, and finishes. An exception out of body is reported in one
// line on the restored terminal, with status 1.
int run(const char* name, ProgramExit (*body)());

}  // namespace terminalhost
