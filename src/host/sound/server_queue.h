#pragma once
// How much sound the speaker asks a sound server to keep queued, chosen afresh at each open of
// the device. The queue adds to every tone's onset, and it only has to cover how late the
// device's thread (or the server's) comes to refill it: one buffer, what a plain client asks,
// while that thread keeps its pace; twice as much, up to four buffers, after an open in which
// the stream ran dry at the server (a busy machine, a thread at a plain user's priority). A
// while without another dry open halves it again.
//
// Pure, on the monotonic clock. One thread at a time (the device's owner).
#include <algorithm>
#include <cstdint>

inline constexpr int serverQueueLeastMs = 10;
inline constexpr int serverQueueMostMs = 40;
inline constexpr std::int64_t serverQueueHoldNanos = 300'000'000'000;  // five minutes

struct ServerQueue {
  int ms = serverQueueLeastMs;
  std::int64_t since = 0;  // when it was last raised or lowered
};

// An open has ended; ranDry: its stream ran dry at the server.
inline void noteOpenEnded(ServerQueue& q, bool ranDry, std::int64_t now) {
  if (!ranDry) return;
  q.ms = std::min(2 * q.ms, serverQueueMostMs);
  q.since = now;
}

// The queue to ask for at an open now.
inline int serverQueueForOpen(ServerQueue& q, std::int64_t now) {
  if (q.ms > serverQueueLeastMs && now - q.since >= serverQueueHoldNanos) {
    q.ms = std::max(q.ms / 2, serverQueueLeastMs);
    q.since = now;
  }
  return q.ms;
}
