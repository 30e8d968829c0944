#pragma once
// The end of a native process: every front end runs the game through runOnHost and ends by
// endProcess, so that a message, a status and a death by signal come out the same way.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>

#include "host/program_exit.h"

// Faults (and traps raised by an instruction or a refused system call): the program cannot go
// on from where it was. Every thread leaves them unblocked, so that they reach the handler
// that restores what the front end took.
inline constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// A program's line of control on a host: opened (a failure is one line naming `name`), the
// body run, and its end handed to the host's finish, which restores what it took. An
// exception that escapes the body closes the host first, then says what it was.
template <typename Open, typename Close, typename Finish>
int runOnHost(const char* name, Open open, Close close, Finish finish, ProgramExit (*body)()) {
  std::string error;
  if (!open(error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 1;
  }
  ProgramExit outcome;
  try {
    outcome = body();
  } catch (const std::exception& e) {
    close();
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
  return finish(outcome);
}

// Dies by a signal with its default action, now (unblocked first). Async-signal-safe.
inline void dieBy(int sig) {
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
}

// The last step of every end: the outcome's line on the restored screen, then, when a signal
// ended the program, death by that signal (unblocked, with its default action). Returns the
// exit status otherwise.
inline int endProcess(const char* message, int sig, int status) {
  if (message) std::printf("%s\n", message);
  std::fflush(stdout);
  if (sig != 0) dieBy(sig);
  return status;
}
