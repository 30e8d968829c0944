// ZELTRAN: a code-breaking game on the PC's colour text screen, in a terminal or a window.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "flow/program.h"
#include "host/pixels/pc_font.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"

namespace {

enum class FrontEnd { Chosen, Terminal, Window };

// The front end: --terminal or --window, else the terminal when the program runs on one and
// the window when it does not (started from a desktop menu). Returns an exit status for
// --help, --version and a bad argument, else -1.
int chooseFrontEnd(int argc, char** argv, FrontEnd& frontEnd) {
  frontEnd = FrontEnd::Chosen;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0) {
      std::puts(
          "usage: zeltran [--terminal | --window]: play in the terminal or in a window (default: "
          "the terminal when run on one)");
      return 0;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::puts("zeltran " ZELTRAN_VERSION);
      return 0;
    }
    if (std::strcmp(a, "--terminal") == 0) {
      frontEnd = FrontEnd::Terminal;
    } else if (std::strcmp(a, "--window") == 0) {
      frontEnd = FrontEnd::Window;
    } else {
      std::fprintf(stderr, "zeltran: unknown option '%s' (see zeltran --help)\n", a);
      return 2;
    }
  }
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
  return terminalhost::run("zeltran", runProgram);
}
