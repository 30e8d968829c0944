// The host-contract program (tests/support/host_contract.h) on the native host, in the
// terminal or, with --window, in a window. Driven from tests/e2e/test_host_contract.sh.
#include <cstring>

#include "host/pixels/pc_font.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"
#include "host_contract.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--window") == 0)
    return windowhost::run("host_contract", defaultFontPath, runHostContract);
  return terminalhost::run("host_contract", runHostContract);
}
