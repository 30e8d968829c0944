#pragma once
// What the speaker is to play, before it becomes samples: tones in the order queued, each
// either following the tone before it end to end (the same run) or beginning a run of its own
// at a sample position, and cuts that drop what was queued before them.
//
// Pure: no clock, no device, no allocation. One thread at a time.
#include <array>
#include <cstdint>

inline constexpr int toneQueueCapacity = 64;

struct ScheduledTone {
  std::int64_t startSample = 0;  // where a new run begins (no earlier than this)
  std::uint16_t steps = 0;
  std::uint16_t divisor = 0;
  bool newRun = true;
  std::uint32_t generation = 0;  // which cut drops it
};

struct ToneSchedule {
  std::array<ScheduledTone, toneQueueCapacity> queue{};  // not begun, oldest first
  int head = 0;
  int count = 0;
  bool runOpen = false;  // the last tone queued may still be followed end to end
  std::uint32_t generation = 0;

  // A cut waiting for its sample.
  bool cutPending = false;
  std::int64_t cutSample = 0;
  std::uint32_t cutGeneration = 0;
};

// Queues a tone. continuesRun: it follows the tone queued last, end to end, if that one's run
// is still open; otherwise it begins a new run at startSample, but not before notBefore.
// False when nothing was queued (no steps, or the queue full).
bool scheduleTone(ToneSchedule& s, bool continuesRun, std::int64_t startSample,
                  std::int64_t notBefore, std::uint16_t steps, std::uint16_t divisor);

// A cut at a sample (not before notBefore) of everything queued so far; two cuts before the
// first is due make one, at the earlier sample.
void scheduleCut(ToneSchedule& s, std::int64_t atSample, std::int64_t notBefore);

// A cut is due at sample n: drops the tones it covers and returns true.
bool takeDueCut(ToneSchedule& s, std::int64_t n);

inline bool tonesWaiting(const ToneSchedule& s) { return s.count > 0; }
inline const ScheduledTone& nextTone(const ToneSchedule& s) {
  return s.queue[static_cast<std::size_t>(s.head)];
}
ScheduledTone takeTone(ToneSchedule& s);

// The next tone follows the sounding one end to end.
inline bool continuationWaiting(const ToneSchedule& s) {
  return s.count > 0 && !nextTone(s).newRun;
}

// The sounding run has ended or can no longer be followed: unless a tone is queued already, one
// queued from now on begins a run of its own.
void closeRun(ToneSchedule& s);
