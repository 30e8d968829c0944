// A test program on the real host: draws a known 40-column frame, then shows every key it
// decodes as "KEY code scan [Fn]" (in a terminal, or with --window in the window) until 'q'
// ends it the normal way ('x' ends it with an
// illegal function call; 'e' writes to standard error as a chatty library would). Driven from
// the tmux scripts in tests/e2e.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/program_exit.h"
#include "host/host.h"
#include "host/pixels/pc_font.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"

namespace {

// The frame's texts: where, in which colour.
struct Label {
  int row, column;
  ScreenColor color;
  const char* text;
};

// clang-format off
constexpr Label labels[] = {
    {1, 1, 14, "KEY ECHO"},
    {3, 1, 7, "GLYPHS \x0f\xc4\xdb\xf9"},  // sun, line, block, bullet
    {4, 1, 4, "RED"},
    {4, 5, 1, "BLUE"},
    {5, 1, 31, "BLINK"},
    {5, 7, 7, "STEADY"},
    {6, 1, 14, "LAMPS \x0f \xf9 \xc4"},  // lit, unlit, a rung line, in a rung's yellow
    {25, 40, 7, "#"},                // the bottom right corner
};
// clang-format on

void drawFrame(Console& io) {
  TextScreen& s = io.screen;
  setColumns(s, 40);
  clearScreen(s);
  setColor(s, 7);
  moveTo(s, 2, 1);
  printText(s, "PID " + std::to_string(getpid()), false);
  for (const Label& l : labels) {  // in order: the corner last, when all the rest stands
    setColor(s, l.color);
    moveTo(s, l.row, l.column);
    printText(s, l.text, false);
  }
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

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--window")
    return windowhost::run("key_echo", defaultFontPath, runEcho);
  return terminalhost::run("key_echo", runEcho);
}
