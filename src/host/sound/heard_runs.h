#pragma once
// Which tones the listener hears end to end. The game starts a new run of the speaker when a
// caller comes after the tone before has ended: on a busy machine a late wake-up of a few
// milliseconds does that in the middle of a sweep. The audio is rendered some way behind the
// clock, so a tone asked for soon enough after the end of the one before can still be laid
// end to end with it, as if the caller had been on time; only a longer gap is heard as one.
//
// Laid end to end, the heard run would fall behind the game's timeline by each such gap, and
// on a machine that is late at every tone the gaps would add up past the window within one
// sweep. So the gap is filled instead: the tone before is held on, at its pitch, for the whole
// steps that bring the heard run back to the game's, to the nearest step. Each late wake then
// stands alone, and a run breaks only where one wake is later than the window. The game's own
// timeline (when playTone returns, when its waits end) is not touched.
//
// Pure, on the monotonic clock; the audio devices and the simulated host's tone log all use
// it, so that what tests see is what is heard.
#include <cstdint>

#include "host/host.h"

// A tone asked for less than this after the heard end of the tone before follows it end to
// end. The audio device renders at least this far (plus a buffer and a fade) behind the clock.
inline constexpr std::int64_t toneJoinWindowNanos = 16'000'000;

// How far the heard run may be behind the game's after a join: half a step, so that a tone
// begins at the step nearest to where the game begins it.
inline constexpr std::int64_t toneHeldLagNanos = stepOffsetNanos(1) / 2;

struct HeardRuns {
  bool open = false;              // a run has been heard and not cut off
  std::int64_t runStart = 0;      // monotonic ns at which the heard run's first tone begins
  std::int64_t runSteps = 0;      // player steps heard in it so far
  std::uint16_t lastDivisor = 0;  // the pitch of its last tone
};

struct HeardTone {
  bool follows = false;           // end to end with the tone before
  std::int64_t start = 0;         // monotonic ns at which it is heard to begin
  std::uint16_t holdSteps = 0;    // following: the tone before is held on this many steps longer
  std::uint16_t holdDivisor = 0;  // that tone's pitch
};

// Places a tone that the game begins at `start` (monotonic ns), that lasts `steps` player
// steps and has the timer divisor `divisor`.
HeardTone hearTone(HeardRuns& heard, std::int64_t start, std::uint16_t steps,
                   std::uint16_t divisor);

// The speaker was cut off: the next tone begins a run of its own.
inline void hearSilence(HeardRuns& heard) { heard.open = false; }

// How late the game's thread has been lately in handing over a tone that joins the one before:
// the audio device renders that much (with a margin) behind the clock, no more, so that a run's
// first tone is heard as soon as the machine allows. It starts at the whole join window, and
// a late hand-over raises it at once; it falls back only after two periods without one.
inline constexpr std::int64_t lateWakePeriodNanos = 2'000'000'000;
inline constexpr std::int64_t minJoinAllowanceNanos = 1'000'000;

struct LateWakes {
  std::int64_t periodStart = 0;  // monotonic ns at which the current period began (0: none yet)
  std::int64_t latest = 0;       // the latest hand-over in the current period, ns after its tone
  std::int64_t latestBefore = toneJoinWindowNanos;  // and in the period before
};

// A joining tone (the first one handed over for it: a held-on stretch, or the tone itself) that
// was to be heard from `heardStart` was handed over at `now`.
void noteHandOver(LateWakes& w, std::int64_t now, std::int64_t heardStart);

// How far behind the clock a run must be rendered for the tones that join it to be known in
// time: twice the latest recent lateness and a millisecond, within the join window.
std::int64_t joinAllowance(LateWakes& w, std::int64_t now);
