#pragma once
// The speaker's timeline and pitches worked out independently of the game's own code, and the
// pitch of recorded samples, for the tests and the benchmarks.
#include <algorithm>
#include <cstdint>
#include <vector>

// The speaker's steps last 2048 periods of the PC timer's 1,193,182 Hz clock.
// The first nanosecond of step s, counted from the player's start.
constexpr std::int64_t stepNs(std::int64_t s) {
  return (s * 2048 * 1000000000 + 1193182 - 1) / 1193182;
}

// The exact length of n steps in nanoseconds, and in samples at a rate.
constexpr double exactStepsNanos(double n) { return n * 2048.0 * 1e9 / 1193182.0; }
constexpr double stepSamples(double n, int rate = 48000) { return n * 2048.0 * rate / 1193182.0; }

// The pitch the PC timer gives for a divisor, in Hz.
constexpr double pitchOf(int divisor) { return 1193182.0 / divisor; }

// Rising zero crossings between two sample positions, interpolated to a fraction of a sample.
inline std::vector<double> risingCrossings(const std::vector<float>& y, std::int64_t from,
                                           std::int64_t to) {
  std::vector<double> c;
  for (std::int64_t i = std::max<std::int64_t>(from, 1); i < to; ++i) {
    const double a = y[static_cast<std::size_t>(i - 1)], b = y[static_cast<std::size_t>(i)];
    if (a < 0.0 && b >= 0.0) c.push_back(static_cast<double>(i - 1) + a / (a - b));
  }
  return c;
}

// The pitch between two positions, from the mean spacing of the rising crossings; 0 without
// enough of them.
inline double measuredPitch(const std::vector<float>& y, double from, double to, int rate = 48000) {
  const std::vector<double> c =
      risingCrossings(y, static_cast<std::int64_t>(from), static_cast<std::int64_t>(to));
  if (c.size() < 3) return 0.0;
  return rate * static_cast<double>(c.size() - 1) / (c.back() - c.front());
}
