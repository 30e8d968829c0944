#include "console/keyboard.h"

#include "console/console.h"
#include "console/program_exit.h"
#include "host/host.h"

namespace {

void store(Keyboard& k, const PcKey& key) {
  if (key.code == 0 && key.scan == 0) return;  // a key that gives nothing leaves nothing to read
  if (k.count == typeAheadCapacity) return;    // full: the key is dropped, as on the PC
  // A flood is what the PC made of it: its buffer held 15 keys and refused the rest.
  if (key.flood && k.count >= pcBufferKeys) return;
  k.typeAhead[static_cast<std::size_t>((k.head + k.count) % typeAheadCapacity)] = key;
  ++k.count;
}

void route(Console& io, const PcKey& key) {
  Keyboard& k = io.keyboard;
  ++k.keyDowns;
  if (key.ctrlBreak) {
    k.count = 0;
    throw ProgramExit{0, "*Break*", 0};
  }
  if (key.functionKey != 0 && noteKeyDown(io.traps, key.functionKey)) return;
  store(k, key);
}

}  // namespace

void serviceKeyboard(Console& io) {
  PcKey keys[64];
  for (;;) {
    const std::size_t n = host::readKeys(keys, std::size(keys));
    for (std::size_t i = 0; i < n; ++i) route(io, keys[i]);
    if (n < std::size(keys)) break;
  }
}

bool takeKey(Keyboard& k, PcKey& key) {
  if (k.count == 0) return false;
  key = k.typeAhead[static_cast<std::size_t>(k.head)];
  k.head = (k.head + 1) % typeAheadCapacity;
  --k.count;
  return true;
}

bool keysWaiting(const Keyboard& k) { return k.count != 0; }

void idleUntil(Console&, std::int64_t deadline) { host::waitUntil(deadline); }
