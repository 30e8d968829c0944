// What the whole process costs while nothing happens: the game (the real program on a
// pseudo-terminal) on the level screen (beeps playing), in a turn's key loop with no key
// pressed, and on the replay menu; with no audio device, SDL's dummy driver and its disk
// driver (writing to /dev/null; and the sound server when SDL_AUDIODRIVER=pulseaudio is set).
// Beside it, in the same run, a curses program waiting for a key. Figures: CPU time of all
// the process's threads over wall time, and wakeups per second (the threads' context
// switches, voluntary and not), from getrusage in the process itself: a thread of its own
// takes the readings when the benchmark asks, through a pipe, and sleeps otherwise.
#include <curses.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "flow/program.h"
#include "host/terminal/terminal_host.h"
#include "pty_harness.h"

namespace {

constexpr std::int64_t windowNanos = 10'000'000'000;

// In the child: answers each byte on `commands` with "cpu_ns switches wall_ns\n" on `reports`.
void startMeter(int commands, int reports) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread([commands, reports] {
    char c;
    while (read(commands, &c, 1) == 1) {
      rusage u{};
      getrusage(RUSAGE_SELF, &u);
      const long long cpu = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000000LL +
                            (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1000LL;
      char line[96];
      const int n =
          std::snprintf(line, sizeof line, "%lld %ld %lld\n", cpu, u.ru_nvcsw + u.ru_nivcsw,
                        static_cast<long long>(bench::nowNanos()));
      [[maybe_unused]] ssize_t w = write(reports, line, static_cast<std::size_t>(n));
    }
  }).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

struct Reading {
  long long cpu = 0, switches = 0, wall = 0;
};

struct Child {
  bench::PtyChild pty;
  int commands = -1;  // write end
  std::string screen;

  bool read(Reading& r) {
    const char c = 'm';
    if (write(commands, &c, 1) != 1) return false;
    std::string line;
    char buffer[256];
    for (;;) {
      pollfd p[2] = {{pty.report, POLLIN, 0}, {pty.master, POLLIN, 0}};
      if (poll(p, 2, 5000) <= 0) return false;
      if (p[1].revents & POLLIN) [[maybe_unused]]
        ssize_t n = bench::readTerminal(pty.master, buffer, sizeof buffer);
      if (p[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(pty.report, buffer, sizeof buffer);
        if (n <= 0) return false;
        line.append(buffer, static_cast<std::size_t>(n));
        if (line.find('\n') != std::string::npos) break;
      }
    }
    return std::sscanf(line.c_str(), "%lld %lld %lld", &r.cpu, &r.switches, &r.wall) == 3;
  }

  // Drains the terminal for a while (the child never blocks on its output).
  void pass(std::int64_t nanos) {
    const std::int64_t until = bench::nowNanos() + nanos;
    while (bench::nowNanos() < until) screen += bench::drain(pty.master, 50);
  }

  bool awaitText(const char* text, std::int64_t limit) {
    const std::int64_t until = bench::nowNanos() + limit;
    while (screen.find(text) == std::string::npos) {
      if (bench::nowNanos() > until) return false;
      screen += bench::drain(pty.master, 50);
    }
    return true;
  }

  void measure(const char* what) {
    Reading a, b;
    if (!read(a)) {
      std::printf("  %-58s no reading\n", what);
      return;
    }
    pass(windowNanos);
    if (!read(b)) {
      std::printf("  %-58s no reading\n", what);
      return;
    }
    const double wall = static_cast<double>(b.wall - a.wall);
    std::printf("  %-58s %7.3f %%  %7.1f /s\n", what,
                100.0 * static_cast<double>(b.cpu - a.cpu) / wall,
                static_cast<double>(b.switches - a.switches - 1) * 1e9 /
                    wall);  // less the meter's own wake
  }

  void send(const char* bytes) {
    [[maybe_unused]] ssize_t n = write(pty.master, bytes, std::strlen(bytes));
  }
};

template <typename Body>
Child start(Body body) {
  int cmd[2];
  if (pipe(cmd) != 0) std::exit(1);
  Child c;
  c.pty = bench::startInPty(80, 25, "xterm-256color", [&](int reportFd) {
    ::close(cmd[1]);
    startMeter(cmd[0], reportFd);
    return body();
  });
  ::close(cmd[0]);
  c.commands = cmd[1];
  return c;
}

void finish(Child& c) {
  ::close(c.commands);
  bench::finish(c.pty);
}

int gameChild() {
  if (!bench::openHost()) return 1;
  ProgramExit outcome = runProgram();
  return terminalhost::finish(outcome);
}

int cursesChild() {
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  mvaddstr(0, 0, "PRESS A KEY");
  refresh();
  getch();
  endwin();
  return 0;
}

void game(const char* driver, const char* label) {
  if (driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
  } else {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  }
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  Child c = start(gameChild);
  std::printf(" the game, audio: %s\n", label);
  if (!c.awaitText("SKILL", 60'000'000'000)) {
    std::printf("  the level screen did not come\n");
    finish(c);
    return;
  }
  c.pass(2'000'000'000);
  c.measure("level screen (a beep every 113 ms)");
  c.send("\x1b[15~");  // F5: a game
  c.pass(3'000'000'000);
  c.measure("key loop, no key (a reminder every 2 s)");
  c.send("\x1b");  // Esc: give up, then the replay menu
  c.pass(3'000'000'000);
  c.measure("replay menu");
  finish(c);
}

}  // namespace

int main() {
  std::printf(
      "Whole process while waiting, %.0f s each: CPU in %% of one core, wakeups per second\n",
      windowNanos / 1e9);
  std::printf("(targets while nothing sounds: at most 0.2 %% and 5 /s)\n");
  {
    Child c = start(cursesChild);
    c.pass(1'000'000'000);
    std::printf(" a curses program waiting for a key\n");
    c.measure("getch()");
    c.send("q");
    finish(c);
  }
  // The audio benchmarks' pipe sink is read only while they run: the sound here goes to the
  // server's default sink.
  if (getenv("ZELTRAN_BENCH_PIPE")) unsetenv("PULSE_SINK");
  const char* server = getenv("SDL_AUDIODRIVER");
  const std::string asked = server ? server : "";
  game(nullptr, "none");
  game("dummy", "SDL's dummy driver");
  game("disk", "SDL's disk driver (to /dev/null)");
  if (asked == "pulseaudio" || asked == "pipewire") game(asked.c_str(), asked.c_str());
  return 0;
}
