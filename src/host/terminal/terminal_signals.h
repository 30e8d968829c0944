#pragma once
// The real host's signal handling. Handlers only note what arrived and write a byte to a
// self-pipe, so that a wait in select() wakes; the program acts on the notes on its own line
// of control. The exceptions are the cases in which the program cannot be relied on to go on:
// a fault, a second request to terminate while the first is still pending (a watchdog makes
// one half a second after the first), a request while the program is stuck writing to a terminal
// that has stopped reading, while it is suspended or while it is in the background. There the
// handler puts back what it can of the terminal itself, with async-signal-safe calls that
// never wait on the terminal, and dies by the signal.
#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string>

namespace termsig {

// Installs the handlers and opens the self-pipe. Called before the terminal library starts,
// so that it sees our handlers in place and installs none of its own. Every signal whose
// default action ends the process is handled, except those ignored at start.
bool install(std::string& error);

// Puts back the dispositions found at install and closes the pipe.
void uninstall();

// The read end of the self-pipe, for select().
int wakeFd();

// Empties the self-pipe.
void drain();

// The termination signal that arrived first (SIGTERM, SIGHUP, SIGINT, SIGPIPE, SIGUSR1 ...),
// or 0.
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

// Puts the terminal back with the armed bytes and modes if armed (async-signal-safe). The
// bytes go out without blocking, waiting at most a short moment for room; the modes are set
// only while the program is in the foreground.
void emergencyRestore();

// Marks the stretch in which the line of control writes to the terminal or waits for it to
// drain, and so may block for as long as the terminal does not read: a request to terminate
// while the terminal has no room then ends the program from the handler.
struct OutputSection {
  OutputSection();
  ~OutputSection();
  OutputSection(const OutputSection&) = delete;
  OutputSection& operator=(const OutputSection&) = delete;
};

// Marks the stretch in which the terminal has been given back for a stop: a request to
// terminate then ends the program at once, without taking the terminal again.
void setGivenBack(bool givenBack);

}  // namespace termsig
