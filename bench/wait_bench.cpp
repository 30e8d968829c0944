// What waiting costs on the real host: CPU time over wall time while the program waits in
// its usual ways (a waitSeconds loop, the key loop's poll of readKey with the clock, a wait
// on checkEvents, the key loop with blinking text on the screen), beside a literal polling
// loop; and the delay from a key's arrival on the terminal to the program's next screen
// update. Each runs in a child process on a pseudo-terminal. The process figure includes the
// audio device's thread (SDL's dummy driver unless SDL_AUDIODRIVER says otherwise), which
// runs whether the game waits or not.
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/game_clock.h"
#include "console/program_exit.h"
#include "host/host.h"
#include "host/terminal/terminal_host.h"
#include "play/guess_entry.h"
#include "pty_harness.h"

namespace {

constexpr std::int64_t runNanos = 3'000'000'000;

enum class Wait { WaitSeconds, KeyLoop, CheckEvents, KeyLoopBlinking, Polling };

void drawScreen(Console& io, bool blinking) {
  TextScreen& s = io.screen;
  setColumns(s, 40);
  clearScreen(s);
  setColor(s, 14);
  moveTo(s, 1, 1);
  printText(s, "WAITING", false);
  if (blinking) {
    setColor(s, 31);
    moveTo(s, 3, 1);
    printText(s, "BLINKING", false);
  }
}

// The key loop of a game turn: poll readKey, compare the clock with the reminder deadline,
// and sleep until the reminder falls due while nothing is there.
void keyLoop(Console& io, std::int64_t end) {
  float reminder = secondsSinceMidnight() + 2.0f;
  while (host::monotonicNanos() < end) {
    const Text key = readKey(io);
    checkEvents(io);
    if (secondsSinceMidnight() > reminder) {
      reminder = secondsSinceMidnight() + 2.0f;
    } else if (key.empty() && io.keyboard.count == 0) {
      idleUntil(io, std::min(end, clockPassesAt(reminder, false)));
      checkEvents(io);
    }
  }
}

int waitChild(Wait kind, int reportFd) {
  if (!bench::openHost()) return 1;
  Console io;
  attachHost(io);
  try {
    drawScreen(io, kind == Wait::KeyLoopBlinking);
    const std::int64_t wallStart = bench::nowNanos();
    const std::int64_t cpuStart = bench::cpuNanos();
    const std::int64_t threadStart = bench::cpuNanos(RUSAGE_THREAD);
    const std::int64_t end = host::monotonicNanos() + runNanos;
    switch (kind) {
      case Wait::WaitSeconds:
        while (host::monotonicNanos() < end) waitSeconds(io, 0.1f);
        break;
      case Wait::KeyLoop:
      case Wait::KeyLoopBlinking: keyLoop(io, end); break;
      case Wait::CheckEvents:
        while (host::monotonicNanos() < end) {
          checkEvents(io);
          idleUntil(io, end);
        }
        break;
      case Wait::Polling:
        while (host::monotonicNanos() < end) {
          (void)readKey(io);
          checkEvents(io);
          (void)secondsSinceMidnight();
        }
        break;
    }
    const std::int64_t cpu = bench::cpuNanos() - cpuStart;
    const std::int64_t thread = bench::cpuNanos(RUSAGE_THREAD) - threadStart;
    const std::int64_t wall = bench::nowNanos() - wallStart;
    char line[96];
    const int n =
        std::snprintf(line, sizeof line, "%lld %lld %lld\n", static_cast<long long>(thread),
                      static_cast<long long>(cpu), static_cast<long long>(wall));
    [[maybe_unused]] ssize_t w = write(reportFd, line, static_cast<std::size_t>(n));
  } catch (const ProgramExit&) {
  }
  silenceTones(io.tones);
  restoreScreen(io.screen);
  terminalhost::close();
  return 0;
}

// Reads the child's report to its end, draining the terminal meanwhile.
std::string readReport(const bench::PtyChild& child) {
  std::string text;
  char buffer[4096];
  for (;;) {
    pollfd p[2] = {{child.report, POLLIN, 0}, {child.master, POLLIN, 0}};
    if (poll(p, 2, 20000) <= 0) break;
    if (p[1].revents & POLLIN) [[maybe_unused]]
      ssize_t n = bench::readTerminal(child.master, buffer, sizeof buffer);
    if (p[0].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = read(child.report, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.find('\n') != std::string::npos) break;
    }
  }
  return text;
}

void cpuShare(Wait kind, const char* what) {
  bench::PtyChild child =
      bench::startInPty(80, 25, "xterm-256color", [kind](int fd) { return waitChild(kind, fd); });
  const std::string text = readReport(child);
  bench::finish(child);
  long long thread = 0;
  long long cpu = 0;
  long long wall = 0;
  if (std::sscanf(text.c_str(), "%lld %lld %lld", &thread, &cpu, &wall) != 3 || wall <= 0) {
    std::printf("  %-44s no report\n", what);
    return;
  }
  const auto share = [wall](long long t) {
    return 100.0 * static_cast<double>(t) / static_cast<double>(wall);
  };
  std::printf("  %-44s %8.3f %%  %8.3f %%   (%.1f ms, %.1f ms over %.0f ms)\n", what, share(thread),
              share(cpu), static_cast<double>(thread) / 1e6, static_cast<double>(cpu) / 1e6,
              static_cast<double>(wall) / 1e6);
}

// The child of the latency run: the key loop, printing each key on a new line.
int echoChild(int reportFd) {
  if (!bench::openHost()) return 1;
  Console io;
  attachHost(io);
  try {
    drawScreen(io, false);
    setPrintRegion(io.screen, 5, 24);
    bench::report(reportFd, 'R');
    for (;;) {
      const Text key = readKey(io);
      checkEvents(io);
      if (!key.empty()) {
        if (key[0] == 'q') break;
        printText(io.screen, "KEY " + key, true);
      } else if (!keysWaiting(io.keyboard)) {
        idleUntil(io, host::noDeadline);  // nothing but a key changes anything here
      }
    }
  } catch (const ProgramExit&) {
  }
  silenceTones(io.tones);
  restoreScreen(io.screen);
  terminalhost::close();
  return 0;
}

void keyLatency(int presses) {
  bench::PtyChild child = bench::startInPty(80, 25, "xterm-256color", echoChild);
  if (bench::awaitReport(child) != 'R') {
    std::printf("  the child did not start\n");
    bench::finish(child);
    return;
  }
  bench::drain(child.master, 50);
  std::vector<double> micros;
  char buffer[65536];
  for (int i = 0; i < presses; ++i) {
    const char key = static_cast<char>('0' + i % 10);
    const std::int64_t sent = bench::nowNanos();
    if (write(child.master, &key, 1) != 1) break;
    pollfd p{child.master, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    const std::int64_t seen = bench::nowNanos();
    if (bench::readTerminal(child.master, buffer, sizeof buffer) <= 0) break;
    micros.push_back(static_cast<double>(seen - sent) / 1e3);
    bench::drain(child.master, 2);
    // Let the program settle into its sleep, at a varying point of the clock tick.
    const timespec pause{0, (3 + i % 17) * 1'000'000L};
    nanosleep(&pause, nullptr);
  }
  const char quit = 'q';
  [[maybe_unused]] ssize_t w = write(child.master, &quit, 1);
  bench::finish(child, 0);
  if (micros.empty()) {
    std::printf("  no key came through\n");
    return;
  }
  std::printf(
      "  key to screen update, us: min %7.1f  median %7.1f  p90 %7.1f  p99 %7.1f  max %7.1f  (%zu "
      "keys)\n",
      bench::percentile(micros, 0), bench::median(micros), bench::percentile(micros, 0.9),
      bench::percentile(micros, 0.99), bench::percentile(micros, 1), micros.size());
}

}  // namespace

int main() {
  std::printf("CPU while waiting, %.0f s each, in %% of one core (target: at most 0.5 %%)\n",
              runNanos / 1e9);
  std::printf("  %-44s %10s  %10s\n", "", "game thread", "process");
  cpuShare(Wait::WaitSeconds, "waitSeconds(0.1) loop");
  cpuShare(Wait::KeyLoop, "key loop (readKey, clock, reminder due)");
  cpuShare(Wait::CheckEvents, "checkEvents wait");
  cpuShare(Wait::KeyLoopBlinking, "key loop with blinking text on the screen");
  cpuShare(Wait::Polling, "literal polling loop (for comparison)");
  std::printf("\nKey arrival to the next screen update (target: median under 2 ms)\n");
  keyLatency(300);
  return 0;
}
