#pragma once
// The real host's signal handling. Handlers only note what arrived and write a byte to a
// self-pipe, so that a wait in select() wakes; the program acts on the notes on its own line
// of control. The exceptions are the fatal signals (and a second request to terminate while
// the first is still pending), after which the program cannot go on: their handler puts the
// terminal back itself, with async-signal-safe calls only, and dies by the signal.
#include <termios.h>

#include <cstddef>
#include <string>

namespace termsig {

// Installs the handlers and opens the self-pipe. Called before the terminal library starts,
// so that it sees our handlers in place and installs none of its own.
bool install(std::string& error);

// Puts back the dispositions found at install and closes the pipe.
void uninstall();

// The read end of the self-pipe, for select().
int wakeFd();

// Empties the self-pipe.
void drain();

// The termination signal (SIGTERM, SIGHUP, SIGQUIT, SIGINT) that arrived, or 0.
int pendingTermination();

// Whether a stop request (SIGTSTP), a continue (SIGCONT) or a resize (SIGWINCH) arrived since
// the last call; each call clears its note.
bool takeStop();
bool takeContinue();
bool takeResize();

// What the handlers write to the terminal and the modes they set when the program must die
// with the terminal in our modes: reset attributes, show the cursor, leave the alternate
// screen. Armed once the terminal is ours, disarmed when it is given back.
void armEmergency(const std::string& restoreBytes, const termios& saved);
void disarmEmergency();

// Puts the terminal back with the armed bytes and modes if armed (async-signal-safe).
void emergencyRestore();

}  // namespace termsig
