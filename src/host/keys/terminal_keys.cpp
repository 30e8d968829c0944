#include "host/keys/terminal_keys.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint8_t ctrlC = 3;
constexpr std::uint8_t ctrlZ = 26;

// The keys decoded since `first`, arrived at now: Ctrl+Z is a request to suspend, not a key;
// Ctrl+C is the PC's Ctrl+Break; keys faster than anyone types are a flood.
void settleDecoded(TerminalKeys& k, std::size_t first, std::int64_t now) {
  const auto begin = k.ready.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = std::remove_if(begin, k.ready.end(), [&k](const PcKey& key) {
    if (key.code != ctrlZ) return false;
    ++k.suspendRequests;
    return true;
  });
  k.ready.erase(end, k.ready.end());
  for (auto it = k.ready.begin() + static_cast<std::ptrdiff_t>(first); it != k.ready.end(); ++it)
    if (it->code == ctrlC) {
      *it = PcKey{};
      it->ctrlBreak = true;
    } else if (!it->flood) {  // a paste's keys are its own flood, not counted against typing
      judgeKey(k.flood, *it, now);
    }
}

}  // namespace

void feedBytes(TerminalKeys& k, const std::uint8_t* bytes, std::size_t count, std::int64_t now) {
  const std::size_t first = k.ready.size();
  for (std::size_t i = 0; i < count; ++i) decodeByte(k.decoder, bytes[i], k.ready);
  settleDecoded(k, first, now);
  if (count > 0 && decoderIncomplete(k.decoder)) k.heldSince = now;
}

void expireEscapeDelay(TerminalKeys& k, std::int64_t now) {
  if (!decoderIncomplete(k.decoder) || now - k.heldSince < escapeDelayNanos) return;
  const std::size_t first = k.ready.size();
  decodeTimeout(k.decoder, k.ready);
  settleDecoded(k, first, now);
}

std::int64_t escapeDeadline(const TerminalKeys& k) {
  return decoderIncomplete(k.decoder) ? k.heldSince + escapeDelayNanos : INT64_MAX;
}

std::size_t takeReadyKeys(TerminalKeys& k, PcKey* out, std::size_t capacity) {
  const std::size_t n = std::min(capacity, k.ready.size());
  std::copy_n(k.ready.begin(), n, out);
  k.ready.erase(k.ready.begin(), k.ready.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}
