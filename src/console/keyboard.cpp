#include "console/keyboard.h"

#include "console/console.h"
#include "console/program_exit.h"
#include "host/host.h"

namespace {

constexpr std::uint8_t escCode = 27;

std::size_t slot(const Keyboard& k, int i) {
  return static_cast<std::size_t>((k.head + i) % typeAheadCapacity);
}

// A flood was known only at its 16th key: the keys before it that came in it are flood keys.
void markFloodStart(Keyboard& k, const PcKey& key) {
  for (int i = k.count - 1; i >= 0; --i) {
    WaitingKey& w = k.typeAhead[slot(k, i)];
    if (k.keyDowns - w.keyDown > key.floodBefore) break;
    w.key.flood = true;
  }
}

// Takes the flood keys out of the type-ahead buffer; the others stay, in their order.
void dropFloodKeys(Keyboard& k) {
  int kept = 0;
  for (int i = 0; i < k.count; ++i)
    if (!k.typeAhead[slot(k, i)].key.flood) k.typeAhead[slot(k, kept++)] = k.typeAhead[slot(k, i)];
  k.count = kept;
}

void store(Keyboard& k, const PcKey& key) {
  if (key.floodBefore != 0) markFloodStart(k, key);
  if (key.code == 0 && key.scan == 0) return;  // a key that gives nothing leaves nothing to read
  if (key.code == escCode) {
    // Esc in a flood is the player who wants out: it goes past the flood's keys, which no
    // one typed, and is never refused for them.
    dropFloodKeys(k);
  } else if (key.flood && k.count >= pcBufferKeys) {
    return;  // a flood is what the PC made of it: its buffer held 15 keys and refused the rest
  }
  if (k.count == typeAheadCapacity) return;  // full: the key is dropped, as on the PC
  k.typeAhead[slot(k, k.count)] = WaitingKey{key, k.keyDowns};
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
  key = k.typeAhead[static_cast<std::size_t>(k.head)].key;
  k.head = (k.head + 1) % typeAheadCapacity;
  --k.count;
  return true;
}

bool keysWaiting(const Keyboard& k) { return k.count != 0; }

void idleUntil(Console&, std::int64_t deadline) { host::waitUntil(deadline); }
