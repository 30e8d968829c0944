// The host-contract program (tests/support/host_contract.h) as the page's module, in place of
// the game: built into the web build's contract/ beside the page when ZELTRAN_PAGE_CONTRACT is
// on, and driven by contract_test.mjs.
#include "host/browser/browser_host.h"
#include "host_contract.h"

int main() {
  if (!webhost::fontReady()) {
    webhost::ended(1, "host_contract: no font");
    return 1;
  }
  const ProgramExit outcome = runHostContract();
  webhost::ended(outcome.status, outcome.message);
  return outcome.status;
}
