// ZELTRAN: a code-breaking game on the PC's colour text screen, in a terminal or a window.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "command_line.h"
#include "flow/program.h"
#include "host/pixel/pc_font.h"
#include "host/real/real_host.h"
#include "host/window/window_host.h"

namespace {

enum class FrontEnd { Chosen, Terminal, Window };

// The front end: --terminal or --window, else the terminal when the program runs on one and
// the window when it does not (started from a desktop menu). Returns an exit status for
// --help, --version and a bad argument, else -1.
int chooseFrontEnd(int argc, char** argv, FrontEnd& frontEnd) {
  const CommandLine line = parseCommandLine(argc, argv, std::getenv("ZELTRAN_MUTE"));
  const int answered = answerCommandLine(line, stdout, stderr);
  if (answered >= 0) return answered;
  // SDL's dummy driver plays nothing and keeps the tones' timing.
  if (line.mute) setenv("SDL_AUDIODRIVER", "dummy", 1);
  frontEnd = line.frontEnd == FrontEndChoice::Terminal ? FrontEnd::Terminal
             : line.frontEnd == FrontEndChoice::Window ? FrontEnd::Window
                                                       : FrontEnd::Chosen;
  if (frontEnd == FrontEnd::Chosen)
    frontEnd =
        isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? FrontEnd::Terminal : FrontEnd::Window;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  FrontEnd frontEnd;
  const int answered = chooseFrontEnd(argc, argv, frontEnd);
  if (answered >= 0) return answered;
  if (frontEnd == FrontEnd::Window) return windowhost::run("zeltran", defaultFontPath, runProgram);
  return realhost::run("zeltran", runProgram);
}
