// ZELTRAN: a code-breaking game for the colour text terminal.
#include "flow/program.h"
#include "host/real/real_host.h"

int main() { return realhost::run("zeltran", runProgram); }
