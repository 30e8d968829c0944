// ZELTRAN in a web page: the game's line of control on the browser host.
#include <exception>

#include "flow/program.h"
#include "host/browser/browser_host.h"
#include "host/program_exit.h"

int main() {
  if (!webhost::fontReady()) {
    webhost::ended(1, "zeltran: no font");
    return 1;
  }
  ProgramExit outcome;
  try {
    outcome = runProgram();
  } catch (const std::exception& e) {
    webhost::ended(1, e.what());
    return 1;
  }
  webhost::ended(outcome.status, outcome.message);
  return outcome.status;
}
