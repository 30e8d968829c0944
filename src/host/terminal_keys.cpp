/*
 * Turns terminal bytes into keys. Decoder output lands in decoded, and moveDecoded sorts it at
 * once into ready, where takeReadyKeys removes it oldest first, or into the suspend count. The
 * caller supplies the clock, and waits until escapeDeadline before calling expireEscapeDelay to
 * settle an incomplete sequence.
 */
#include "host/terminal_keys.h"

#include <algorithm>

#include "host/host.h"

namespace {

constexpr std::uint8_t ctrlC = 3;
constexpr std::uint8_t ctrlZ = 26;

void moveDecoded(TerminalKeys& k) {
  for (const PcKey& key : k.decoded) {
    if (key.code == ctrlZ) {
      ++k.suspendRequests;
    } else if (key.code == ctrlC) {
      PcKey ctrlBreak;
      ctrlBreak.ctrlBreak = true;
      k.ready.push_back(ctrlBreak);
    } else {
      k.ready.push_back(key);
    }
  }
  k.decoded.clear();
}

}  // namespace

void feedBytes(TerminalKeys& k, const std::uint8_t* bytes, std::size_t count, std::int64_t now) {
  for (std::size_t i = 0; i < count; ++i) decodeByte(k.decoder, bytes[i], k.decoded);
  moveDecoded(k);
  // Each non-empty batch that leaves a sequence open restarts the delay, so it runs from the
  // latest bytes, not the first.
  if (count > 0 && decoderIncomplete(k.decoder)) k.heldSince = now;
}

void expireEscapeDelay(TerminalKeys& k, std::int64_t now) {
  if (!decoderIncomplete(k.decoder) || now - k.heldSince < escapeDelayNanos) return;
  decodeTimeout(k.decoder, k.decoded);
  moveDecoded(k);
}

std::int64_t escapeDeadline(const TerminalKeys& k) {
  return decoderIncomplete(k.decoder) ? k.heldSince + escapeDelayNanos : host::noDeadline;
}

std::size_t takeReadyKeys(TerminalKeys& k, PcKey* out, std::size_t capacity) {
  const std::size_t n = std::min(capacity, k.ready.size());
  std::copy_n(k.ready.begin(), n, out);
  k.ready.erase(k.ready.begin(), k.ready.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}
