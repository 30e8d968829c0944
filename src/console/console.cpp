#include "console/console.h"

#include "console/program_exit.h"
#include "host/host.h"

void attachHost(Console& io) { io.screen.present = host::present; }

void checkEvents(Console& io) {
  serviceKeyboard(io);
  runKeyEvents(io.traps);
}

void illegalFunctionCall() { throw ProgramExit{1, "Illegal function call", 0}; }
