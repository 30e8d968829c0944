// The real host: the terminal for the screen and the keyboard, the system clocks, and the
// waits, which sleep in select() until a key, a signal or the next moment that matters.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "host/host.h"
#include "host/keys/terminal_keys.h"
#include "host/native/front_end.h"
#include "host/native/process_end.h"
#include "host/sound/speaker.h"
#include "host/terminal/terminal_display.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_signals.h"

namespace {

bool opened = false;
bool audioStarted = false;
const char* programName = "zeltran";
int savedStderr = -1;  // the terminal, while standard error is kept off it

// What the terminal typed, decoded into keys. A wait that reads the terminal (to learn
// whether it is still there) decodes what it read here too, for the next readKeys.
TerminalKeys keys;

// The terminal was found empty a moment ago (a wait's select saw nothing to read, or a read
// took everything there was): the next readKeys would only repeat that answer, and skips its
// read. Only the next one: bytes that come meanwhile are read by the one after, or wake the
// next select at once.
bool inputJustEmpty = false;

[[noreturn]] void endBySignal(int sig) { throw ProgramExit{128 + sig, nullptr, sig}; }

// Gives the terminal back, stops (the whole process group, as Ctrl+Z does on a terminal in
// its normal modes, or this process alone for a stop request sent to it), and takes the
// terminal again when continued. A request to terminate while stopped (`kill %1` sends
// SIGTERM and SIGCONT) ends the program in its handler, before the terminal is taken again.
void stopHere(bool wholeGroup) {
  {
    termsig::OutputSection writing;
    termdisplay::leave();
  }
  termsig::setGivenBack(true);
  struct sigaction standard {};
  struct sigaction ours {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  if (wholeGroup) {
    kill(0, SIGTSTP);
  } else {
    raise(SIGTSTP);
  }
  sigaction(SIGTSTP, &ours, nullptr);
  termsig::setGivenBack(false);
  {
    termsig::OutputSection writing;
    termdisplay::resume();
  }
  termsig::takeContinue();
  termsig::takeStop();
}

// Acts on what the signal handlers noted. The self-pipe is emptied only where select found
// it readable: the notes themselves are flags.
void serviceSignals() {
  if (const int sig = termsig::pendingTermination()) endBySignal(sig);
  if (termsig::takeStop()) stopHere(false);
  if (termsig::takeContinue()) {  // stopped by someone else
    termsig::OutputSection writing;
    termdisplay::resume();
  }
  if (termsig::takeResize()) {
    termsig::OutputSection writing;
    termdisplay::resize();
  }
}

// While the game owns the terminal, whatever a library writes to standard error would land in
// the middle of the screen: it goes nowhere instead, until the terminal is given back.
void quietStderr() {
  if (!isatty(STDERR_FILENO)) return;  // a file or a pipe: harmless, left as it is
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (savedStderr >= 0) dup2(null, STDERR_FILENO);
  ::close(null);
}

void restoreStderr() {
  if (savedStderr < 0) return;
  dup2(savedStderr, STDERR_FILENO);
  ::close(savedStderr);
  savedStderr = -1;
}

// Decodes bytes read from the terminal; a Ctrl+Z among them suspends the program here.
void takeBytes(const std::uint8_t* bytes, std::size_t count) {
  feedBytes(keys, bytes, count, host::monotonicNanos());
  for (; keys.suspendRequests > 0; --keys.suspendRequests) stopHere(true);
}

void restoreAtExit() {
  if (opened) {
    termsig::OutputSection writing;
    termdisplay::close();
  }
  restoreStderr();
}

// Sleeps in select() on the terminal and the signals' self-pipe until the deadline, keeping
// blinking text blinking and the escape delay running meanwhile. Returns at the deadline, with
// a key decoded from what it read (reading also tells a hung-up terminal from input), or to
// let a signal be acted on.
void waitOnTerminal(std::int64_t deadline) {
  serviceSignals();
  if (!keys.ready.empty()) return;
  const int wakeFd = termsig::wakeFd();
  int emptyReads = 0;
  for (;;) {
    const std::int64_t now = host::monotonicNanos();
    {
      termsig::OutputSection writing;
      termdisplay::updateBlink(now);
    }
    if (now >= deadline) return;
    // Held bytes become what they are so far when the escape delay runs out.
    if (now >= escapeDeadline(keys)) {
      expireEscapeDelay(keys, now);
      if (!keys.ready.empty()) return;
    }
    const std::int64_t wake =
        std::min({deadline, termdisplay::nextBlinkToggle(now), escapeDeadline(keys)});
    timeval tv{};
    timeval* timeout = nullptr;
    if (wake != host::noDeadline) {
      const std::int64_t micros =
          (wake - now + 999) / 1000;  // rounded up: no early wake to spin on
      tv.tv_sec = static_cast<time_t>(micros / 1000000);
      tv.tv_usec = static_cast<suseconds_t>(micros % 1000000);
      timeout = &tv;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    FD_SET(wakeFd, &readable);
    const int ready =
        select(std::max(STDIN_FILENO, wakeFd) + 1, &readable, nullptr, nullptr, timeout);
    if (ready < 0) {
      if (errno == EINTR) {
        serviceSignals();
        continue;
      }
      throw ProgramExit{1, "zeltran: cannot wait for the terminal", 0};
    }
    if (FD_ISSET(wakeFd, &readable)) {
      termsig::drain();
      serviceSignals();
    }
    if (!FD_ISSET(STDIN_FILENO, &readable)) {
      inputJustEmpty = true;
      continue;
    }
    inputJustEmpty = false;
    std::uint8_t bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      emptyReads = 0;
      inputJustEmpty = static_cast<std::size_t>(n) < sizeof bytes;
      takeBytes(bytes, static_cast<std::size_t>(n));
      if (!keys.ready.empty()) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Readable again and again with nothing to read: the terminal has hung up. (Once could
    // be another reader of the same terminal taking the bytes first.)
    if (++emptyReads >= 3) endBySignal(SIGHUP);
  }
}

}  // namespace

namespace {

std::size_t readKeys(PcKey* out, std::size_t capacity) {
  serviceSignals();
  while (keys.ready.empty()) {
    if (inputJustEmpty) {
      inputJustEmpty = false;
      break;
    }
    // The terminal is set to return at once with what it has (VMIN 0, VTIME 0).
    std::uint8_t bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    takeBytes(bytes, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof bytes) {
      inputJustEmpty = true;  // it had no more
      break;
    }
  }
  expireEscapeDelay(keys, host::monotonicNanos());
  return takeReadyKeys(keys, out, capacity);
}

void present(const ScreenFrame& frame, const ScreenDamage& damage) {
  {
    termsig::OutputSection writing;
    termdisplay::present(frame, damage, host::monotonicNanos());
  }
  // The audio device opens after the first frame, so that it never delays it.
  if (!audioStarted) {
    audioStarted = true;
    speaker::start();
  }
}

const FrontEnd terminalFrontEnd{readKeys, waitOnTerminal, present};

}  // namespace

namespace terminalhost {

bool open(std::string& error) {
  if (opened) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "needs a terminal: run it with standard input and output on a terminal";
    return false;
  }
  if (!termsig::install(error)) return false;
  if (!termdisplay::open(error)) {
    termsig::uninstall();
    return false;
  }
  static const bool registered = std::atexit(restoreAtExit) == 0;
  (void)registered;
  quietStderr();
  opened = true;
  audioStarted = false;
  keys = TerminalKeys{};
  {
    // Keys typed while the display probed the terminal come first.
    std::uint8_t typed[256];
    const std::size_t n = termdisplay::takeEarlyInput(typed, sizeof typed);
    if (n > 0) takeBytes(typed, n);
  }
  inputJustEmpty = false;
  native::useFrontEnd(&terminalFrontEnd);
  return true;
}

void close() {
  if (!opened) return;
  native::useFrontEnd(nullptr);
  {
    termsig::OutputSection writing;
    termdisplay::close();
  }
  speaker::stop();
  termsig::uninstall();
  restoreStderr();
  opened = false;
  // A program without its sound part played silent: said once, on the terminal given back.
  if (const char* why = speaker::unavailable())
    std::fprintf(stderr, "%s: no sound: %s\n", programName, why);
}

int finish(const ProgramExit& outcome) {
  int sig = outcome.signal;
  int status = outcome.status;
  const bool wasOpen = opened;
  close();
  // A request to terminate that came in too late to be acted on (up to the moment the
  // handlers were removed, the audio device's closing included) still ends the program.
  if (sig == 0 && wasOpen && termsig::pendingTermination() != 0) {
    sig = termsig::pendingTermination();
    status = 128 + sig;
  }
  return endProcess(outcome.message, sig, status);
}

int run(const char* name, ProgramExit (*body)()) {
  programName = name;
  return runOnHost(name, open, close, finish, body);
}

}  // namespace terminalhost
