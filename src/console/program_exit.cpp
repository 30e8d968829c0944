/*
 * Ends the run by throwing ProgramExit, so callers do not continue.
 */
#include "console/program_exit.h"

void illegalFunctionCall() { throw ProgramExit{1, "Illegal function call", 0}; }
