#pragma once
// The speaker: square-wave tones, one at a time, queued and played on by themselves. The
// player's timeline is counted in steps of 2048 / 1,193,182 s on the monotonic clock, so the
// pacing is the same with or without a sound device.
#include <array>
#include <cstdint>

#include "host/host.h"

struct Console;

struct QueuedTone {
  std::int64_t beginStep = 0;  // counted from the run's start
  std::uint16_t steps = 0;
  std::uint16_t divisor = 0;
};

struct ToneOutput {
  bool playing = false;
  std::int64_t runStart = 0;          // monotonic ns at which the player was started (step 0); the
                                      // run's first tone begins at its first step, step 1
  std::array<QueuedTone, 4> queue{};  // the sounding tone first, then those not begun
  int count = 0;
};

// Steps of the tone asked for by a duration (33 for 1.0), or 0 when the call does nothing.
// Refuses a negative duration and one that rounds above 65535.
std::uint16_t toneSteps(float duration);
// The PC timer divisor for a frequency (18 for 0); refuses 1..36 and negatives.
std::uint16_t toneDivisor(std::int16_t frequency);

// Brings the player's state up to `now`: drops ended tones, goes idle when none is left.
void advanceTones(ToneOutput& tones, std::int64_t now);

// True while a tone call has to wait for the one before: the sounding tone has 2 or more steps
// left, or 2 or more queued tones have not begun; also gives the moment at which that ends.
bool toneCallMustWait(const ToneOutput& tones, std::int64_t now, std::int64_t* freeAt);

void playTone(Console& io, std::int16_t frequency, float duration);

// Cuts off the sounding tone and drops the queue: every end of the program does this.
void silenceTones(ToneOutput& tones);
