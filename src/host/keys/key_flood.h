#pragma once
// Keys that come faster than anyone types: a program typing, a paste the terminal does not
// mark, a read that brings thousands of keys. A key is a flood key when more than the PC's
// buffer of keys (15) came within half a second, itself included: that is 30 keys a second,
// beyond any typist and any key repeat. The 15 keys before the first such key came in the
// same flood: that key says so, for the keyboard to mark those still waiting.
#include <array>
#include <cstdint>

#include "host/keys/pc_key.h"

inline constexpr std::int64_t floodWindowNanos = 500'000'000;

struct KeyFlood {
  std::array<std::int64_t, pcBufferKeys> arrivals{};  // the last keys' arrival times
  int next = 0;
  int seen = 0;
  bool flooding = false;  // the last key was a flood key
};

// Notes a key that arrived at the monotonic time now and marks it when it came in a flood.
inline void judgeKey(KeyFlood& f, PcKey& key, std::int64_t now) {
  // arrivals[next] is the oldest of the last 15: with this one, 16 within the window.
  if (f.seen == pcBufferKeys &&
      now - f.arrivals[static_cast<std::size_t>(f.next)] < floodWindowNanos)
    key.flood = true;
  if (key.flood && !f.flooding) key.floodBefore = pcBufferKeys;
  f.flooding = key.flood;
  f.arrivals[static_cast<std::size_t>(f.next)] = now;
  f.next = (f.next + 1) % pcBufferKeys;
  if (f.seen < pcBufferKeys) ++f.seen;
}
