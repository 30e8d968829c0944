#pragma once
// Which tones the listener hears end to end. The game starts a new run of the speaker when a
// caller comes after the tone before has ended: on a busy machine a late wake-up of a few
// milliseconds does that in the middle of a sweep. The audio is rendered some way behind the
// clock, so a tone asked for soon enough after the end of the one before can still be laid
// end to end with it, as if the caller had been on time; only a longer gap is heard as one.
// The game's own timeline (when playTone returns, when its waits end) is not touched.
//
// Pure, on the monotonic clock; the audio device and the simulated host's tone log both use
// it, so that what tests see is what is heard.
#include <cstdint>

// A tone asked for less than this after the heard end of the tone before follows it end to
// end. The audio device renders at least this far (plus a buffer and a fade) behind the clock.
inline constexpr std::int64_t toneJoinWindowNanos = 12'000'000;

struct HeardRuns {
  bool open = false;          // a run has been heard and not cut off
  std::int64_t runStart = 0;  // monotonic ns at which the heard run's first tone begins
  std::int64_t runSteps = 0;  // player steps heard in it so far
};

struct HeardTone {
  bool follows = false;    // end to end with the tone before
  std::int64_t start = 0;  // monotonic ns at which it is heard to begin
};

// Places a tone that the game begins at `start` (monotonic ns) and that lasts `steps` player
// steps.
HeardTone hearTone(HeardRuns& heard, std::int64_t start, std::uint16_t steps);

// The speaker was cut off: the next tone begins a run of its own.
inline void hearSilence(HeardRuns& heard) { heard.open = false; }
