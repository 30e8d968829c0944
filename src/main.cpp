// ZELTRAN: a code-breaking game for the colour text terminal.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "flow/program.h"
#include "host/real/real_host.h"

int main() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("zeltran: needs a terminal: run it with standard input and output on a terminal\n", stderr);
    return 1;
  }
  std::string error;
  if (!realhost::open(error)) {
    std::fprintf(stderr, "zeltran: %s\n", error.c_str());
    return 1;
  }
  const ProgramExit outcome = runProgram();
  realhost::close();
  if (outcome.message) std::printf("%s\n", outcome.message);
  std::fflush(stdout);
  if (outcome.signal != 0) {
    signal(outcome.signal, SIG_DFL);
    raise(outcome.signal);
  }
  return outcome.status;
}
