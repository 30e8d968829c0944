#pragma once
// The window's requests to terminate (SIGINT, SIGTERM, SIGHUP, SIGQUIT): blocked in every
// thread but a watcher's, which notes the first and posts a quit event and wakes the wait, and
// which ends the program by that signal itself when it has not ended a second later (a frozen
// X server). A signal ignored at start (nohup) stays ignored.

namespace windowhost {

// Starts the watcher, once for the whole run; before SDL starts threads, which inherit the
// blocked signals.
void watchSignals();

// Readable once a request has come, to wake a wait that sleeps on descriptors of its own
// (read it empty); -1 when there is no watcher.
int requestDescriptor();

// The first signal requested, 0 for none.
int requestedSignal();

// Throws the ProgramExit of the requested signal (or of `fallback` when none was requested,
// 0: nothing), once: the program's own way out then runs to its end.
void endBySignal(int fallback = 0);

}  // namespace windowhost
