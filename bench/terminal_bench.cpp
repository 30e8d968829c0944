// What the real host writes to a terminal: bytes for a one-cell change (with and without a
// change of colour), for a new screen in every cell and for a whole repaint, and the time from
// the start of the program to its first drawn frame. The host runs on a pseudo-terminal; the
// bytes are counted on the master side.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "console/console.h"
#include "console/program_exit.h"
#include "host/host.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_display.h"

namespace {

// A screen with something new in every cell: letters in runs of five cells of one colour,
// in all 15 colours, different for each variant.
void fillScreen(TextScreen& s, int variant) {
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= s.frame.columns; ++c) {
      const int letter = (r * 37 + c * 11 + variant * 101) % 26;
      const int colour = (r * 7 + (c / 5) * 3 + variant * 5) % 15;
      s.frame.cells[r][c] = ScreenCell{static_cast<std::uint8_t>('A' + letter),
                                       static_cast<std::uint8_t>(1 + colour)};
    }
  s.damage.whole = true;
  host::present(s.frame, s.damage);
  clearDamage(s);
}

// The child: a 40-column screen, then one command byte at a time from the terminal, each
// answered on the report pipe when its output has been written.
int hostChild(int reportFd) {
  if (!bench::openHost()) return 1;
  Console io;
  attachHost(io);
  ProgramExit outcome;
  try {
    TextScreen& s = io.screen;
    setColumns(s, 40);
    clearScreen(s);
    fillScreen(s, 0);
    bench::report(reportFd, 'R');
    int step = 0;
    int variant = 0;
    for (;;) {
      PcKey key;
      host::waitUntil(host::noDeadline);
      if (host::readKeys(&key, 1) == 0) continue;
      const std::uint8_t command = key.code;
      ++step;
      const int row = 2 + (step * 7) % 22;
      const int column = 3 + (step * 11) % 35;
      const ScreenCell old = cellAt(s, row, column);
      switch (command) {
        case 'c':  // another colour than the cell's and the last write's
          setColor(s, 1 + ((old.attribute & 15) + 3 + step % 5) % 15);
          moveTo(s, row, column);
          printText(s, std::string(1, static_cast<char>(old.code == 'X' ? 'Y' : 'X')), false);
          break;
        case 's':  // the colour the cell has, and the last write had
          setColor(s, old.attribute & 15);
          printText(s, "", false);  // lets the colour change reach the display first
          moveTo(s, row, column);
          printText(s, std::string(1, static_cast<char>(old.code == 'X' ? 'Y' : 'X')), false);
          break;
        case 'g':  // a code page 437 glyph (three bytes of UTF-8) in another colour
          setColor(s, 1 + ((old.attribute & 15) + 4) % 15);
          moveTo(s, row, column);
          printText(s, std::string(1, static_cast<char>(old.code == 219 ? '\xc4' : '\xdb')), false);
          break;
        case 'f': fillScreen(s, ++variant); break;
        case 'r': termdisplay::resize(); break;
        default: throw ProgramExit{0, nullptr, 0};
      }
      bench::report(reportFd, 'D');
    }
  } catch (const ProgramExit& exit) {
    outcome = exit;
  }
  silenceTones(io.tones);
  restoreScreen(io.screen);
  terminalhost::close();
  return outcome.status;
}

struct Counts {
  std::vector<double> bytes;
};

// Every run counts: false (and said) when one did not come back.
bool byteCounts(const char* term) {
  bench::PtyChild child = bench::startInPty(80, 25, term, hostChild);
  std::string first;
  if (bench::awaitReport(child, &first) != 'R') {
    std::printf("%s: the child did not start\n", term);
    bench::finish(child);
    return false;
  }
  first += bench::drain(child.master, 20);
  std::printf("\n%s, 40-column screen centred in 80x25\n", term);
  std::printf("  first frame with every cell written: %zu bytes\n", first.size());
  struct Case {
    char command;
    const char* what;
    int runs;
  };
  // clang-format off
  const Case cases[] = {
      {'c', "one cell, colour change", 200},
      {'s', "one cell, same colour", 200},
      {'g', "one cell, colour change, glyph U+2588/U+2500", 200},
      {'f', "every cell new (one update)", 20},
      {'r', "whole repaint (as after a resize)", 20},
  };
  // clang-format on
  bool ok = true;
  for (const Case& c : cases) {
    std::vector<double> sizes;
    for (int i = 0; i < c.runs; ++i) {
      std::string out;
      const char command = c.command;
      if (write(child.master, &command, 1) != 1) break;
      if (bench::awaitReport(child, &out) != 'D') break;
      out += bench::drain(child.master, 10);
      sizes.push_back(static_cast<double>(out.size()));
    }
    if (static_cast<int>(sizes.size()) < c.runs) {
      std::printf("  %s: the child answered %zu of %d runs\n", c.what, sizes.size(), c.runs);
      ok = false;
    }
    if (sizes.empty()) continue;
    std::printf("  %-46s bytes: min %4.0f  median %6.1f  max %4.0f  (%zu runs)\n", c.what,
                bench::percentile(sizes, 0), bench::median(sizes), bench::percentile(sizes, 1),
                sizes.size());
  }
  const char quit = 'q';
  if (write(child.master, &quit, 1) == 1) bench::drain(child.master, 50);
  bench::finish(child, 0);
  return ok;
}

// From the fork of a program on a new terminal to the first output that contains marker.
// Every run counts: false (and said) when one saw no frame.
bool firstFrame(const std::string& path, const char* marker, int runs) {
  if (access(path.c_str(), X_OK) != 0) {
    std::printf("  %s: not built\n", path.c_str());
    return false;
  }
  std::vector<double> millis;
  for (int i = 0; i < runs; ++i) {
    const std::int64_t start = bench::nowNanos();
    bench::PtyChild child = bench::execInPty(80, 25, "xterm-256color", path);
    std::string out;
    char buffer[65536];
    bool seen = false;
    while (!seen && bench::nowNanos() - start < 5'000'000'000LL) {
      pollfd p{child.master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = bench::readTerminal(child.master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
      seen = out.find(marker) != std::string::npos;
    }
    const std::int64_t end = bench::nowNanos();
    bench::finish(child);
    if (seen) millis.push_back(static_cast<double>(end - start) / 1e6);
  }
  std::printf("  %-40s ms: min %6.2f  median %6.2f  max %6.2f  (%zu of %d runs)\n",
              path.substr(path.rfind('/') + 1).c_str(), bench::percentile(millis, 0),
              bench::median(millis), bench::percentile(millis, 1), millis.size(), runs);
  if (static_cast<int>(millis.size()) < runs) {
    std::printf("  %s: no frame within 5 s in %d runs\n", path.c_str(),
                runs - static_cast<int>(millis.size()));
    return false;
  }
  return true;
}

}  // namespace

int main() {
  std::printf(
      "Terminal output of the real host (target: at most 48 bytes for a one-cell change with a "
      "colour change)\n");
  bool counted = byteCounts("xterm-256color");
  counted = byteCounts("tmux-256color") && counted;
  counted = byteCounts("xterm") && counted;

  const std::string dir = bench::ownDirectory();
  std::printf(
      "\nStart to first drawn frame, xterm-256color (target: within 50 ms; reference, same run: a"
      " plain curses program)\n");
  bool ok = counted;
  ok = firstFrame(dir + "/curses_reference", "CURSES REFERENCE READY", 20) && ok;
  ok = firstFrame(dir + "/../zeltran", "\x1b[2J", 20) && ok;
  ok = firstFrame(dir + "/../tests/key_echo", "KEY ECHO", 20) && ok;
  if (!ok) std::printf("terminal_bench: a run failed (said above)\n");
  return ok ? 0 : 1;
}
