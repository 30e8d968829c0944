// ZELTRAN: a code-breaking game for the colour text terminal.
#include <unistd.h>

#include <cstdio>
#include <exception>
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
  ProgramExit outcome;
  try {
    outcome = runProgram();
  } catch (const std::exception& e) {
    realhost::close();
    std::fprintf(stderr, "zeltran: %s\n", e.what());
    return 1;
  }
  return realhost::finish(outcome);
}
