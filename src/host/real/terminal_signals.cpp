/*
 * Turns signals into notes that the program reads in its own time. install() swaps in the handlers
 * and remembers what they replaced; a handler sets a flag, then writes a byte to the pipe, which
 * wakes a wait on wakeFd(). The program then calls drain() and afterwards the take functions. The
 * armed bytes and modes are a separate path, used when a handler has to end the process.
 */
#include "host/real/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace termsig {

namespace {

constexpr int terminationSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int notedSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

int pipeRead = -1;
int pipeWrite = -1;

volatile sig_atomic_t termination = 0;
volatile sig_atomic_t stopNoted = 0;
volatile sig_atomic_t continueNoted = 0;
volatile sig_atomic_t resizeNoted = 0;

// What the handlers restore; written before `armed` is set, read only while it is.
char restoreBytes[256];
std::size_t restoreLength = 0;
termios savedModes;
volatile sig_atomic_t armed = 0;

struct Saved {
  int signal;
  struct sigaction action;
};
// Used as a stack by setHandler() and uninstall(). One install fills at most 12 slots (4 + 3 + 5),
// so uninstall() must empty it before install() runs again.
Saved previous[16];
int previousCount = 0;

// Room for the fatal handler when the fault is a stack overflow.
alignas(16) char alternateStack[64 * 1024];

void wake(int sig) {
  // The handler may interrupt code that is about to read errno, and write() can change it.
  const int savedErrno = errno;
  if (pipeWrite >= 0) {
    const std::uint8_t byte = static_cast<std::uint8_t>(sig);
    [[maybe_unused]] const ssize_t n = write(pipeWrite, &byte, 1);  // full pipe: already awake
  }
  errno = savedErrno;
}

// Dies by the signal with its default action, now.
void dieBy(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // The signal is blocked while its handler runs, so without this raise() would leave it pending
  // until the handler returned.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void onTermination(int sig) {
  // A second request while the first still waits to be acted on: the program may be stuck,
  // so it goes now, with the terminal put back.
  if (termination != 0 && armed) {
    emergencyRestore();
    dieBy(sig);
    return;
  }
  // The first request is kept: SIGTERM after a SIGHUP leaves SIGHUP noted.
  if (termination == 0) termination = sig;
  wake(sig);
}

void onNoted(int sig) {
  if (sig == SIGTSTP) stopNoted = 1;
  if (sig == SIGCONT) continueNoted = 1;
  if (sig == SIGWINCH) resizeNoted = 1;
  wake(sig);
}

void onFatal(int sig) {
  emergencyRestore();
  dieBy(sig);
}

bool setHandler(int sig, void (*handler)(int), int flags, std::string& error) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  // Everything is blocked during a handler, so one handler is not interrupted by another.
  sigfillset(&action.sa_mask);
  Saved& slot = previous[previousCount];
  if (sigaction(sig, &action, &slot.action) != 0) {
    error = std::string("cannot install a signal handler: ") + strerror(errno);
    return false;
  }
  // Counted only once sigaction() has succeeded, so uninstall() restores only what was replaced.
  slot.signal = sig;
  ++previousCount;
  return true;
}

}  // namespace

bool install(std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot create a pipe: ") + strerror(errno);
    return false;
  }
  for (int fd : fds) {
    // Non-blocking at both ends: a handler must not hang on a full pipe, and drain() relies on
    // read() failing once the pipe is empty.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  pipeRead = fds[0];
  pipeWrite = fds[1];
  termination = 0;
  stopNoted = 0;
  continueNoted = 0;
  resizeNoted = 0;

  stack_t current;
  // An alternate stack that is already set stays in use.
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours;
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof alternateStack;
    ours.ss_flags = 0;
    sigaltstack(&ours, nullptr);
  }

  bool ok = true;
  for (int sig : terminationSignals) {
    // A request the user chose to ignore at start (nohup) stays ignored.
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    // After a failure the remaining calls are skipped, so `error` keeps the first message.
    ok = ok && setHandler(sig, onTermination, SA_RESTART, error);
  }
  for (int sig : notedSignals) ok = ok && setHandler(sig, onNoted, SA_RESTART, error);
  // SA_RESETHAND puts the default action back on entry.
  for (int sig : fatalSignals)
    ok = ok && setHandler(sig, onFatal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK, error);
  if (!ok) uninstall();
  return ok;
}

void uninstall() {
  // Handlers go first and the pipe after, so that none of them writes to a descriptor already
  // closed.
  while (previousCount > 0) {
    --previousCount;
    sigaction(previous[previousCount].signal, &previous[previousCount].action, nullptr);
  }
  if (pipeRead >= 0) close(pipeRead);
  if (pipeWrite >= 0) close(pipeWrite);
  pipeRead = pipeWrite = -1;
}

int wakeFd() { return pipeRead; }

// Call this before reading the notes: a signal that comes later leaves a fresh byte. Drained after
// them, the byte of a signal arriving in between would be lost and its note would wait for another
// wake.
void drain() {
  std::uint8_t bytes[64];
  while (pipeRead >= 0 && read(pipeRead, bytes, sizeof bytes) > 0) {
  }
}

// Reading does not clear it; install() does.
int pendingTermination() { return termination; }

bool takeStop() {
  if (!stopNoted) return false;
  // Several arrivals before a call count as one.
  stopNoted = 0;
  return true;
}

bool takeContinue() {
  if (!continueNoted) return false;
  continueNoted = 0;
  return true;
}

bool takeResize() {
  if (!resizeNoted) return false;
  resizeNoted = 0;
  return true;
}

void armEmergency(const std::string& bytes, const termios& saved) {
  // A handler that interrupts the copy finds nothing armed and leaves the half-written bytes
  // alone.
  armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the copy stays between the flags
  // Longer sequences are cut: of 300 bytes, the first 256 are kept.
  restoreLength = bytes.size() < sizeof restoreBytes ? bytes.size() : sizeof restoreBytes;
  memcpy(restoreBytes, bytes.data(), restoreLength);
  savedModes = saved;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
}

void disarmEmergency() { armed = 0; }

void emergencyRestore() {
  if (!armed) return;
  // Cleared first, so the restore is not started twice.
  armed = 0;
  std::size_t done = 0;
  // write() may take only part of the bytes; the loop goes on from there. An error other than
  // EINTR ends it, and the modes are still set below.
  while (done < restoreLength) {
    const ssize_t n = write(STDOUT_FILENO, restoreBytes + done, restoreLength - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

}  // namespace termsig
