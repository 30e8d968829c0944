#pragma once
// The audio device of the real host.
#include <cstdint>

namespace audio {

// Opens the device in the background, so that the first frame of the screen is not delayed.
// Without a device the game runs silent, with the same pacing.
void start();

// Silences and closes the device.
void stop();

// For tests and measurements.

// The device is open and playing: tones handed over now are heard.
bool deviceOpen();

// The last time a sound began after silence, as the device's callback rendered it: when that
// callback ran and at which frame of its buffer the first sample that is not zero lies.
struct Onset {
  std::uint64_t count = 0;  // how many onsets so far
  std::int64_t callbackNanos = 0;  // host::monotonicNanos() at the callback's start
  int frame = 0;
  int bufferFrames = 0;
  int sampleRate = 0;
};
Onset lastOnset();

}  // namespace audio
