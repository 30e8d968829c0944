/*
 * Connects screen output to the host and feeds fresh key presses to the traps.
 */
#include "console/console.h"

#include "host/host.h"

void attachHost(Console& io) { io.screen.present = host::present; }

void checkEvents(Console& io) {
  serviceKeyboard(io);
  runKeyEvents(io.traps);
}
