#pragma once
// The keyboard side: takes the keys that went down from the host, hands trapped function keys
// to the traps and stores the others in the type-ahead buffer that readKey reads, oldest
// first.
#include <array>
#include <cstdint>

#include "host/keys/pc_key.h"

struct Console;

// Keys typed ahead, waiting to be read: the PC kept 15; this keeps whatever a person can type
// while the game is busy (the title, the sweeps, the menus). Keys that came in a flood (a
// paste, a program typing) are kept only while fewer than the PC's 15 wait, so that no flood
// keeps the game answering refused keys for minutes; an Esc drops the flood keys waiting
// ahead of it and is never refused for a flood, so that it acts at the game's next read.
inline constexpr int typeAheadCapacity = 256;

struct WaitingKey {
  PcKey key;
  std::uint32_t keyDown = 0;  // its number among the keys that went down (Keyboard::keyDowns)
};

struct Keyboard {
  std::array<WaitingKey, typeAheadCapacity> typeAhead{};
  int head = 0;
  int count = 0;
  std::uint32_t keyDowns = 0;  // every key that went down, trapped or not
};

// Reads and routes every key that went down. Ctrl+Break ends the program with "*Break*".
void serviceKeyboard(Console& io);

// Takes the oldest key of the type-ahead buffer; false when it is empty.
bool takeKey(Keyboard& keyboard, PcKey& key);

// Keys wait in the type-ahead buffer.
bool keysWaiting(const Keyboard& keyboard);

// Sleeps in the host until the deadline or until a key can be read.
void idleUntil(Console& io, std::int64_t deadline);
