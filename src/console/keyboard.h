#pragma once
// The keyboard side: reads what the terminal sent, decodes it into PC keys, hands trapped
// function keys to the traps and stores the others in the type-ahead buffer that readKey
// reads, oldest first.
#include <array>
#include <cstdint>
#include <vector>

#include "console/key_decoder.h"

struct Console;

inline constexpr int typeAheadCapacity = 15;  // the PC keyboard buffer's size
inline constexpr std::int64_t escapeDelayNanos = 25'000'000;

struct Keyboard {
  KeyDecoder decoder;
  std::int64_t heldSince = 0;  // monotonic time of the last byte while a sequence is incomplete
  std::array<PcKey, typeAheadCapacity> typeAhead{};
  int head = 0;
  int count = 0;
  std::uint32_t keyDowns = 0;  // every key that went down, trapped or not
  std::vector<PcKey> decoded;  // scratch
};

// Reads and routes everything that has arrived. Ctrl+C (the PC's Ctrl+Break) ends the program
// with "*Break*"; Ctrl+Z suspends it.
void serviceKeyboard(Console& io);

// How many keys wait in the type-ahead buffer.
inline int keysWaiting(const Keyboard& keyboard) { return keyboard.count; }

// Takes the oldest key of the type-ahead buffer; false when it is empty.
bool takeKey(Keyboard& keyboard, PcKey& key);

// Sleeps in the host until the deadline or until input arrives, shortened to the escape
// delay while a sequence is incomplete.
void idleUntil(Console& io, std::int64_t deadline);
