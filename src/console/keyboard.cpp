#include "console/keyboard.h"

#include <algorithm>

#include "console/console.h"
#include "console/program_exit.h"
#include "host/host.h"

namespace {

constexpr std::uint8_t ctrlC = 3;
constexpr std::uint8_t ctrlZ = 26;

void store(Keyboard& k, const PcKey& key) {
  if (k.count == typeAheadCapacity) return;  // full: the PC drops the key too
  k.typeAhead[static_cast<std::size_t>((k.head + k.count) % typeAheadCapacity)] = key;
  ++k.count;
}

void route(Console& io, const PcKey& key) {
  Keyboard& k = io.keyboard;
  ++k.keyDowns;
  if (key.code == ctrlC) {
    k.count = 0;
    throw ProgramExit{0, "*Break*", 0};
  }
  if (key.code == ctrlZ) {
    host::suspend();
    return;
  }
  if (key.functionKey != 0 && noteKeyDown(io.traps, key.functionKey)) return;
  store(k, key);
}

void routeDecoded(Console& io) {
  Keyboard& k = io.keyboard;
  for (const PcKey& key : k.decoded) route(io, key);
  k.decoded.clear();
}

}  // namespace

void serviceKeyboard(Console& io) {
  Keyboard& k = io.keyboard;
  std::uint8_t bytes[256];
  for (;;) {
    const std::size_t n = host::readInput(bytes, sizeof bytes);
    if (n == 0) break;
    for (std::size_t i = 0; i < n; ++i) {
      decodeByte(k.decoder, bytes[i], k.decoded);
      routeDecoded(io);
    }
    if (decoderIncomplete(k.decoder)) k.heldSince = host::monotonicNanos();
  }
  if (decoderIncomplete(k.decoder) && host::monotonicNanos() - k.heldSince >= escapeDelayNanos) {
    decodeTimeout(k.decoder, k.decoded);
    routeDecoded(io);
  }
}

bool takeKey(Keyboard& k, PcKey& key) {
  if (k.count == 0) return false;
  key = k.typeAhead[static_cast<std::size_t>(k.head)];
  k.head = (k.head + 1) % typeAheadCapacity;
  --k.count;
  return true;
}

void idleUntil(Console& io, std::int64_t deadline) {
  if (decoderIncomplete(io.keyboard.decoder))
    deadline = std::min(deadline, io.keyboard.heldSince + escapeDelayNanos);
  host::waitUntil(deadline);
}
