#include "host/terminal/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "host/native/process_end.h"

namespace termsig {

namespace {

// Every signal whose default action ends the process and that does not come from a fault of
// the program: each is a request to end, acted on like SIGTERM. The real-time signals are
// added at install.
const int terminationSignals[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGINT,    SIGPIPE, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int notedSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// After a request to terminate, the line of control has this long to end the program the
// normal way before the handler ends it (if the terminal stops reading during the restore).
// The watchdog's SIGALRM is the second request; with SIGALRM ignored at start there is none.
constexpr long watchdogNanos = 500'000'000;
// How long the handler waits for the terminal to take the restore bytes.
constexpr int restoreWaitMillis = 100;

int pipeRead = -1;
int pipeWrite = -1;
// The terminal opened anew without blocking, for the handlers' writes: a file description of
// our own, so that the shell's stays blocking.
int restoreFd = -1;
timer_t watchdog;
bool watchdogMade = false;

volatile sig_atomic_t termination = 0;
volatile sig_atomic_t stopNoted = 0;
volatile sig_atomic_t continueNoted = 0;
volatile sig_atomic_t resizeNoted = 0;
volatile sig_atomic_t writing = 0;  // depth of OutputSections
volatile sig_atomic_t givenBack = 0;

// What the handlers restore; written before `armed` is set, read only while it is.
char restoreBytes[256];
std::size_t restoreLength = 0;
termios savedModes;
volatile sig_atomic_t armed = 0;

struct Saved {
  int signal;
  struct sigaction action;
};
Saved previous[96];
int previousCount = 0;

// Room for the fatal handler when the fault is a stack overflow.
alignas(16) char alternateStack[64 * 1024];

void wake(int sig) {
  const int savedErrno = errno;
  if (pipeWrite >= 0) {
    const std::uint8_t byte = static_cast<std::uint8_t>(sig);
    [[maybe_unused]] const ssize_t n = write(pipeWrite, &byte, 1);  // full pipe: already awake
  }
  errno = savedErrno;
}

// Whether the terminal's modes are ours to set: in the foreground, or on a terminal that is not
// our controlling one (started with setsid), where no job control stands in the way.
bool inForeground() {
  const int savedErrno = errno;
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  const bool ours = group == getpgrp() || (group < 0 && errno == ENOTTY);
  errno = savedErrno;
  return ours;
}

std::int64_t millisNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Writes without ever blocking for longer than restoreWaitMillis in all: what the terminal
// does not take by then is dropped.
void writeBounded(const char* bytes, std::size_t length) {
  const int fd = restoreFd >= 0 ? restoreFd : STDOUT_FILENO;
  const std::int64_t end = millisNow() + restoreWaitMillis;
  std::size_t done = 0;
  while (done < length) {
    pollfd p{fd, POLLOUT, 0};
    const std::int64_t left = end - millisNow();
    if (poll(&p, 1, left > 0 ? static_cast<int>(left) : 0) <= 0 || !(p.revents & POLLOUT)) {
      if (errno == EINTR && millisNow() < end) continue;
      return;
    }
    // On the blocking descriptor (no other could be opened), a little at a time, so that a
    // terminal that reported room takes it all.
    const std::size_t chunk = fd == restoreFd ? length - done : 1;
    const ssize_t n = write(fd, bytes + done, chunk);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      return;
    }
  }
}

// Whether the terminal has room for output now: a write to it does not wait.
bool terminalTakesOutput() {
  pollfd p{restoreFd >= 0 ? restoreFd : STDOUT_FILENO, POLLOUT, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT) != 0;
}

void onTermination(int sig) {
  const int savedErrno = errno;
  const bool second = termination != 0;
  if (!second) termination = sig;
  // The line of control cannot be relied on to act: it is stuck on a terminal that does not
  // read, the terminal is not ours to take back (in the background, also before the game has
  // taken it: its first change of the modes would stop it again), or it was asked once
  // already.
  const bool stuck = writing && !terminalTakesOutput();
  if (second || stuck || givenBack || !inForeground()) {
    emergencyRestore();
    dieBy(termination);
    return;
  }
  // Else it ends the program the normal way; should the terminal stop reading meanwhile, the
  // watchdog's signal is the second request.
  if (watchdogMade) {
    const itimerspec once{{0, 0}, {0, watchdogNanos}};
    timer_settime(watchdog, 0, &once, nullptr);
  }
  wake(sig);
  errno = savedErrno;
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
  if (previousCount >= static_cast<int>(sizeof previous / sizeof previous[0])) return true;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  Saved& slot = previous[previousCount];
  if (sigaction(sig, &action, &slot.action) != 0) {
    error = std::string("cannot install a signal handler: ") + strerror(errno);
    return false;
  }
  slot.signal = sig;
  ++previousCount;
  return true;
}

// A request the user chose to ignore at start (nohup, or a parent's SIG_IGN) stays ignored.
bool ignoredAtStart(int sig) {
  struct sigaction current;
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void openRestoreFd() {
  char path[64];
  // The terminal opened anew: a file description of its own, without blocking.
  restoreFd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (restoreFd >= 0 && !isatty(restoreFd)) {
    close(restoreFd);
    restoreFd = -1;
  }
  if (restoreFd < 0 && ttyname_r(STDOUT_FILENO, path, sizeof path) == 0)
    restoreFd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

bool install(std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot create a pipe: ") + strerror(errno);
    return false;
  }
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  pipeRead = fds[0];
  pipeWrite = fds[1];
  openRestoreFd();
  termination = 0;
  stopNoted = 0;
  continueNoted = 0;
  resizeNoted = 0;
  writing = 0;
  givenBack = 0;

  stack_t current;
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours;
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof alternateStack;
    ours.ss_flags = 0;
    sigaltstack(&ours, nullptr);
  }

  std::vector<int> requests(std::begin(terminationSignals), std::end(terminationSignals));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) requests.push_back(sig);
  bool ok = true;
  for (int sig : requests)
    if (!ignoredAtStart(sig)) ok = ok && setHandler(sig, onTermination, SA_RESTART, error);
  if (!ignoredAtStart(SIGALRM)) {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    watchdogMade = timer_create(CLOCK_MONOTONIC, &event, &watchdog) == 0;
  }
  for (int sig : notedSignals) ok = ok && setHandler(sig, onNoted, SA_RESTART, error);
  for (int sig : fatalSignals)
    ok = ok && setHandler(sig, onFatal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK, error);
  if (!ok) uninstall();
  return ok;
}

void uninstall() {
  if (watchdogMade) timer_delete(watchdog);
  watchdogMade = false;
  while (previousCount > 0) {
    --previousCount;
    sigaction(previous[previousCount].signal, &previous[previousCount].action, nullptr);
  }
  for (int* fd : {&pipeRead, &pipeWrite, &restoreFd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

int wakeFd() { return pipeRead; }

void drain() {
  std::uint8_t bytes[64];
  while (pipeRead >= 0 && read(pipeRead, bytes, sizeof bytes) > 0) {
  }
}

int pendingTermination() { return termination; }

namespace {

bool take(volatile sig_atomic_t& note) {
  if (!note) return false;
  note = 0;
  return true;
}

}  // namespace

bool takeStop() { return take(stopNoted); }
bool takeContinue() { return take(continueNoted); }
bool takeResize() { return take(resizeNoted); }

void armEmergency(const std::string& bytes, const termios& saved) {
  armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the copy stays between the flags
  // CAN first: it ends an escape sequence that a write cut short may have left open.
  restoreBytes[0] = '\x18';
  const std::size_t room = sizeof restoreBytes - 1;
  const std::size_t length = bytes.size() < room ? bytes.size() : room;
  memcpy(restoreBytes + 1, bytes.data(), length);
  restoreLength = length + 1;
  savedModes = saved;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
}

void disarmEmergency() { armed = 0; }

void emergencyRestore() {
  if (!armed) return;
  armed = 0;
  const int savedErrno = errno;
  writeBounded(restoreBytes, restoreLength);
  // From the background the modes are the shell's to set: it puts back its own when a job
  // dies by a signal.
  if (inForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  errno = savedErrno;
}

OutputSection::OutputSection() { writing = writing + 1; }
OutputSection::~OutputSection() { writing = writing - 1; }

void setGivenBack(bool back) { givenBack = back ? 1 : 0; }

}  // namespace termsig
