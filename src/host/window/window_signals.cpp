// The window's requests to terminate, watched by a thread of their own.
#include "host/window/window_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "host/native/process_end.h"

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::atomic<int> endingSignal{0};
sigset_t watched;
sigset_t maskBefore;
int requestPipe[2] = {-1, -1};  // the watcher writes a byte to the one when a request comes

// The watcher: the first request is noted (the game's line of control looks at it at every
// present, key read and wait, so that one coming before SDL's event queue exists is not lost)
// and posted as a quit event, and the wait is woken. If the program has not ended a second later
// (a frozen X server holds it in a reply that never comes), or another request comes, the
// watcher ends it by the first signal itself.
void watcher() {
  int sig = 0;
  while (sigwait(&watched, &sig) != 0) {
  }
  endingSignal.store(sig);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  if (requestPipe[1] >= 0) {
    const char byte = 1;
    while (write(requestPipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
  }
  const timespec second{1, 0};
  while (sigtimedwait(&watched, nullptr, &second) < 0 && errno == EINTR) {
  }
  dieBy(sig);
}

}  // namespace

namespace windowhost {

void watchSignals() {
  static bool watching = false;
  if (watching) return;  // one watcher for the whole run
  sigemptyset(&watched);
  for (int sig : endingSignals) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    if (current.sa_handler != SIG_IGN) sigaddset(&watched, sig);
  }
  if (pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0) requestPipe[0] = requestPipe[1] = -1;
  // Blocked before SDL, the audio device or the renderer start threads, which inherit it.
  pthread_sigmask(SIG_BLOCK, &watched, &maskBefore);
  try {
    std::thread(watcher).detach();
    watching = true;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
  }
}

int requestDescriptor() { return requestPipe[0]; }

int requestedSignal() { return endingSignal.load(); }

void endBySignal(int fallback) {
  static bool thrown = false;
  const int requested = endingSignal.load();
  const int sig = requested != 0 ? requested : fallback;
  if (sig == 0 || thrown) return;
  thrown = true;
  throw ProgramExit{128 + sig, nullptr, sig};
}

}  // namespace windowhost
