// ZELTRAN: a code-breaking game on the PC's colour text screen, in a terminal or a window.
// The one place that picks the front end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "command_line.h"
#include "flow/program.h"
#include "host/pixels/pc_font.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"

int main(int argc, char** argv) {
  const CommandLine line = parseCommandLine(argc, argv, std::getenv("ZELTRAN_MUTE"));
  const int answered = answerCommandLine(line, stdout, stderr);
  if (answered >= 0) return answered;
  // SDL's dummy driver plays nothing and keeps the tones' timing.
  if (line.mute) setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Unless chosen: the terminal when the program runs on one, the window when it does not
  // (started from a desktop menu).
  const bool onTerminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  const bool window = line.frontEnd == FrontEndChoice::Window ||
                      (line.frontEnd == FrontEndChoice::Default && !onTerminal);
  if (window) return windowhost::run("zeltran", defaultFontPath, runProgram);
  return terminalhost::run("zeltran", runProgram);
}
