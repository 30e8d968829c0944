#pragma once
// Terminal input as PC keys: the bytes a terminal sends go through the key decoder, which
// needs an escape delay (a lone ESC is the Esc key only when nothing follows soon); the keys
// wait here until the host's readKeys takes them. Shared by the terminal host and the
// simulated host, so that the bytes tests type are read exactly as a terminal's.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/keys/key_decoder.h"
#include "host/keys/key_flood.h"
#include "host/keys/pc_key.h"

// How long a lone ESC waits for the rest of a key's sequence before it is the Esc key. Long
// enough that the bytes of one key split by a slow link (ssh over a busy line) still make
// that key; short enough that a player pressing Esc sees the answer appear at once: a reply
// within about 100 ms of a key is felt as immediate.
inline constexpr std::int64_t escapeDelayNanos = 100'000'000;

struct TerminalKeys {
  KeyDecoder decoder;
  std::int64_t heldSince = 0;  // when the last byte came, while a sequence is incomplete
  std::vector<PcKey> ready;    // decoded and not yet read, oldest first
  int suspendRequests = 0;     // Ctrl+Z presses not yet acted on: they are not keys
  KeyFlood flood;              // the pace of the keys, to tell a flood from typing
};

// Decodes one read's bytes, arrived at the monotonic time now. Ctrl+C becomes Ctrl+Break;
// Ctrl+Z is counted in suspendRequests instead of becoming a key; keys that come faster than
// anyone types are marked as a flood (key_flood.h).
void feedBytes(TerminalKeys& keys, const std::uint8_t* bytes, std::size_t count, std::int64_t now);

// Once the escape delay has run out with no further byte, the held bytes are decoded as
// what they are so far.
void expireEscapeDelay(TerminalKeys& keys, std::int64_t now);

// When the escape delay of held bytes runs out; INT64_MAX (no deadline) when nothing is held.
std::int64_t escapeDeadline(const TerminalKeys& keys);

// Moves up to capacity ready keys, oldest first, to out; returns how many.
std::size_t takeReadyKeys(TerminalKeys& keys, PcKey* out, std::size_t capacity);
