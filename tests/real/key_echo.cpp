// A test program on the real host: draws a known 40-column frame, then shows every key it
// decodes as "KEY code scan [Fn]" until 'q' ends it the normal way ('x' ends it with an
// illegal function call; 'e' writes to standard error as a chatty library would). Driven from
// the tmux scripts in tests/e2e.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/program_exit.h"
#include "host/host.h"
#include "host/real/real_host.h"

namespace {

void drawFrame(Console& io) {
  TextScreen& s = io.screen;
  setColumns(s, 40);
  clearScreen(s);
  setColor(s, 14);
  moveTo(s, 1, 1);
  printText(s, "KEY ECHO", false);
  setColor(s, 7);
  moveTo(s, 2, 1);
  printText(s, "PID " + std::to_string(getpid()), false);
  moveTo(s, 3, 1);
  printText(s, "GLYPHS \x0f\xc4\xdb\xf9", false);  // sun, line, block, bullet
  setColor(s, 4);
  moveTo(s, 4, 1);
  printText(s, "RED", false);
  setColor(s, 1);
  moveTo(s, 4, 5);
  printText(s, "BLUE", false);
  setColor(s, 31);
  moveTo(s, 5, 1);
  printText(s, "BLINK", false);
  setColor(s, 7);
  moveTo(s, 5, 7);
  printText(s, "STEADY", false);
  setColor(s, 14);
  moveTo(s, 6, 1);
  printText(s, "LAMPS \x0f \xf9", false);  // lit, unlit, in a rung's yellow
  setColor(s, 7);
  moveTo(s, 25, 40);
  printText(s, "#", false);  // the bottom right corner
  setPrintRegion(s, 8, 24);
}

void echoKeys(Console& io) {
  for (;;) {
    checkEvents(io);
    PcKey key;
    while (takeKey(io.keyboard, key)) {
      if (key.code == 'q') throw ProgramExit{0, nullptr, 0};
      if (key.code == 'x') setColor(io.screen, 99);
      if (key.code == 'e') std::fputs("CHATTER ON STDERR\n", stderr);
      std::string line = "KEY " + std::to_string(key.code) + " " + std::to_string(key.scan);
      if (key.functionKey != 0) line += " F" + std::to_string(key.functionKey);
      printText(io.screen, line, true);
    }
    idleUntil(io, host::noDeadline);
  }
}

// The program's own line of control: every end silences the speaker and restores the screen.
ProgramExit runEcho() {
  Console io;
  attachHost(io);
  ProgramExit outcome;
  try {
    drawFrame(io);
    echoKeys(io);
  } catch (const ProgramExit& exit) {
    outcome = exit;
  }
  silenceTones(io.tones);
  restoreScreen(io.screen);
  return outcome;
}

}  // namespace

int main() { return realhost::run("key_echo", runEcho); }
