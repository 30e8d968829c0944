// The square-wave renderer: pitches, lengths, runs without gaps, silence, fades, cuts, and how
// far down the aliases of a high pitch lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "host/sound/tone_render.h"
#include "../support/tone_reference.h"

namespace {

constexpr int rate = 48000;
constexpr int buffer = 480;  // what the device asks for at a time

double periodOf(std::uint16_t divisor) { return rate / pitchOf(divisor); }

struct Tone {
  std::uint16_t steps;
  std::uint16_t divisor;
};

struct Render {
  std::unique_ptr<ToneRenderer> r = std::make_unique<ToneRenderer>();
  std::vector<float> out;
  Render() { initToneRenderer(*r, rate); }
  double samples(double steps) const { return stepsToSamples(*r, steps); }
  // Queues a run of tones at a sample position.
  void run(std::int64_t at, const std::vector<Tone>& tones) {
    bool first = true;
    for (const Tone& t : tones) {
      queueTone(*r, !first, at, t.steps, t.divisor);
      first = false;
    }
  }
  // Renders up to a sample position, a device buffer at a time.
  void to(std::int64_t end) {
    while (static_cast<std::int64_t>(out.size()) < end) {
      const std::size_t n = out.size();
      out.resize(n + buffer);
      renderTones(*r, out.data() + n, buffer);
    }
  }
};

// The first and one past the last non-zero sample from `from` on, or {-1, -1}.
std::pair<std::int64_t, std::int64_t> soundingExtent(const std::vector<float>& y,
                                                     std::int64_t from = 0, std::int64_t to = -1) {
  if (to < 0) to = static_cast<std::int64_t>(y.size());
  std::int64_t first = -1, last = -1;
  for (std::int64_t i = from; i < to; ++i) {
    if (y[static_cast<std::size_t>(i)] != 0.0f) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return {first, last < 0 ? -1 : last + 1};
}

// The first of two zero samples in a row between two positions, or -1.
std::int64_t zeroPairAt(const std::vector<float>& y, std::int64_t from, std::int64_t to) {
  for (std::int64_t i = from; i + 1 < to; ++i)
    if (y[static_cast<std::size_t>(i)] == 0.0f && y[static_cast<std::size_t>(i + 1)] == 0.0f)
      return i;
  return -1;
}

// The magnitude at a frequency of a 4-term Blackman-Harris windowed stretch (Goertzel).
double magnitudeAt(const std::vector<float>& y, std::int64_t from, int n, double hz) {
  const double w = 2.0 * std::numbers::pi * hz / rate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (int k = 0; k < n; ++k) {
    const double t = 2.0 * std::numbers::pi * k / (n - 1);
    const double window =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    const double s = window * y[static_cast<std::size_t>(from + k)] + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2));
}

// Where a frequency above half the sample rate folds back to.
double folded(double hz) {
  const double f = std::fmod(hz, static_cast<double>(rate));
  return f > rate / 2.0 ? rate - f : f;
}

// A tone of 330 steps rendered alone, and the level of a frequency in its steady middle
// relative to its fundamental, in dB.
struct SteadyTone {
  static constexpr int n = 16384;
  double f0;
  Render t;
  std::int64_t from = 0;
  double fundamental = 0;
  explicit SteadyTone(std::uint16_t divisor) : f0(pitchOf(divisor)) {
    t.run(100, {{330, divisor}});
    t.to(30000);
    from = 100 + (static_cast<std::int64_t>(t.samples(330)) - n) / 2;
    fundamental = magnitudeAt(t.out, from, n, f0);
  }
  double levelDb(double hz) const {
    return 20 * std::log10(magnitudeAt(t.out, from, n, hz) / fundamental);
  }
};

}  // namespace

// Single-tone runs of the game's lengths and a spread of pitches: each begins at its sample,
// lasts its steps to within a sample, has its pitch, and silence around it is exact zeros.
TEST(ToneRender, EachToneHasItsPitchAndLength) {
  const std::uint16_t divisors[] = {23863, 11931, 2386, 596, 397, 216};  // 50 .. 5524 Hz
  const std::uint16_t lengths[] = {33, 66, 165, 330};
  for (std::uint16_t divisor : divisors) {
    for (std::uint16_t steps : lengths) {
      SCOPED_TRACE(testing::Message() << "divisor " << divisor << ", " << steps << " steps");
      Render t;
      const std::int64_t start = 1234;
      t.run(start, {{steps, divisor}});
      const double length = t.samples(steps);
      t.to(start + static_cast<std::int64_t>(length) + 2000);
      const auto [first, end] = soundingExtent(t.out);
      EXPECT_EQ(first, start);
      EXPECT_NEAR(static_cast<double>(end - first), length, 1.0);
      if (periodOf(divisor) * 4 < length) {
        const double pitch = measuredPitch(t.out, first, end);
        EXPECT_NEAR(pitch / pitchOf(divisor), 1.0, 0.005) << pitch;
      }
      EXPECT_TRUE(toneRendererQuiet(*t.r));
    }
  }
}

// A run of several tones, as playTone queues them: each follows the one before without a gap
// and with the wave carried on; each pitch change falls where its tone begins; the run's whole
// length is its steps to within a sample; a later run starts at its own position.
TEST(ToneRender, ARunPlaysItsTonesEndToEnd) {
  const std::vector<Tone> tones = {{66, 596}, {33, 216}, {165, 23863}, {66, 397}, {33, 2386}};
  Render t;
  const std::int64_t start = 700;
  const std::int64_t second = 60000;
  t.run(start, tones);
  t.run(second, {{33, 1193}});
  t.to(second + 5000);

  double total = 0;
  std::vector<double> bounds = {0};
  for (const Tone& x : tones) bounds.push_back(total += t.samples(x.steps));

  const auto [first, end] = soundingExtent(t.out, 0, second);
  EXPECT_EQ(first, start);
  EXPECT_NEAR(static_cast<double>(end - start), total, 1.0);
  for (std::int64_t i = 0; i < start; ++i) ASSERT_EQ(t.out[static_cast<std::size_t>(i)], 0.0f) << i;
  for (std::int64_t i = end; i < second; ++i)
    ASSERT_EQ(t.out[static_cast<std::size_t>(i)], 0.0f) << i;
  // No gap: never two zero samples in a row (an edge that falls on a sample passes through
  // zero there), and full level all through, outside the fades.
  EXPECT_EQ(zeroPairAt(t.out, start, end), -1);
  const std::int64_t fade = 100;
  for (std::int64_t i = start + fade; i + 48 < end - fade; i += 24) {
    float peak = 0;
    for (std::int64_t k = i; k < i + 48; ++k)
      peak = std::max(peak, std::abs(t.out[static_cast<std::size_t>(k)]));
    ASSERT_GT(peak, 0.22f) << "a dip at " << i;
  }

  const std::vector<double> c = risingCrossings(t.out, start, end);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE(i);
    const double period = periodOf(tones[i].divisor);
    const double from = start + bounds[i], to = start + bounds[i + 1];
    // The pitch inside the tone, away from its ends.
    EXPECT_NEAR(measuredPitch(t.out, static_cast<std::int64_t>(from + period + 100),
                              static_cast<std::int64_t>(to - period - 100)) /
                    pitchOf(tones[i].divisor),
                1.0, 0.005);
    // Every crossing interval that ends inside the tone lies between its period and that of
    // the tone before: no half wave cut short, none drawn out.
    const double before = i > 0 ? periodOf(tones[i - 1].divisor) : period;
    for (std::size_t k = 1; k < c.size(); ++k) {
      if (c[k] <= from + 2 || c[k] > to) continue;
      const double d = c[k] - c[k - 1];
      EXPECT_GE(d, std::min(before, period) - 1.0) << "at " << c[k];
      EXPECT_LE(d, std::max(before, period) + 1.0) << "at " << c[k];
    }
    // Where the pitch changes: the first interval off the earlier period starts within a
    // period of the boundary.
    if (i > 0) {
      for (std::size_t k = 1; k < c.size(); ++k) {
        if (c[k - 1] < from - 3 * before) continue;
        if (std::abs((c[k] - c[k - 1]) - before) > 0.01 * before) {
          EXPECT_NEAR(c[k - 1], from, before + 1.0);
          break;
        }
      }
    }
  }

  const auto [secondFirst, secondEnd] = soundingExtent(t.out, second);
  EXPECT_EQ(secondFirst, second);
  EXPECT_NEAR(static_cast<double>(secondEnd - second), t.samples(33), 1.0);
}

// Tones queued as the device plays, a buffer at a time: a tone that comes while the one before
// still sounds follows it without a gap; one that comes after the run has ended begins a run of
// its own, at its position or at once.
TEST(ToneRender, TonesQueuedWhilePlayingFollowOnOrStartAfresh) {
  Render t;
  t.run(500, {{66, 596}});
  t.to(500 + 2400);  // about 2700 of its 5450 samples rendered
  queueTone(*t.r, true, 0, 66, 1193);
  const double ends = 500 + t.samples(132);
  t.to(static_cast<std::int64_t>(ends) + 3000);
  const auto [first, end] = soundingExtent(t.out);
  EXPECT_EQ(first, 500);
  EXPECT_NEAR(static_cast<double>(end), ends, 1.0);
  EXPECT_EQ(zeroPairAt(t.out, first, end), -1);

  // Too late to follow on: the run had ended, so this one starts where it is asked to.
  const std::int64_t late = static_cast<std::int64_t>(t.out.size()) + 100;
  queueTone(*t.r, true, late, 33, 596);
  t.to(late + 3000);
  EXPECT_EQ(soundingExtent(t.out, end).first, late);
  // Asked for a moment already rendered: it starts at once, no earlier than the next sample.
  const std::int64_t now = static_cast<std::int64_t>(t.out.size());
  queueTone(*t.r, false, 10, 33, 596);
  t.to(now + 3000);
  const std::int64_t at = soundingExtent(t.out, now).first;
  EXPECT_GE(at, now);
  EXPECT_LE(at, now + 20);
}

// No offset and no clicks: the wave is centred on zero, about a quarter of full scale, rises
// from and falls back to zero over a short fade, and silence is exact zeros.
TEST(ToneRender, CentredQuarterScaleWithSoftEdges) {
  for (std::uint16_t divisor : {23863, 2386, 216}) {
    SCOPED_TRACE(divisor);
    Render t;
    t.run(2000, {{330, divisor}});
    t.to(40000);
    const auto [first, end] = soundingExtent(t.out);
    // A whole number of periods from the middle: mean and peak.
    const double period = periodOf(divisor);
    const int periods = static_cast<int>((end - first - 2000) / period);
    const std::int64_t from = first + 1000;
    const std::int64_t to = from + static_cast<std::int64_t>(std::lround(periods * period));
    double sum = 0, peak = 0;
    for (std::int64_t i = from; i < to; ++i) {
      sum += t.out[static_cast<std::size_t>(i)];
      peak = std::max(peak, static_cast<double>(std::abs(t.out[static_cast<std::size_t>(i)])));
    }
    EXPECT_LT(std::abs(sum / static_cast<double>(to - from)), 0.002);
    EXPECT_GT(peak, 0.24);
    EXPECT_LT(peak, 0.32);  // the band-limited edge overshoots a little
    // The fades: the first and last samples are tiny, and the level grows over 1 to 2 ms.
    EXPECT_LT(std::abs(t.out[static_cast<std::size_t>(first)]), 0.01f);
    EXPECT_LT(std::abs(t.out[static_cast<std::size_t>(end - 1)]), 0.01f);
    auto peakIn = [&](std::int64_t a, std::int64_t b) {
      float p = 0;
      for (std::int64_t i = a; i < b; ++i)
        p = std::max(p, std::abs(t.out[static_cast<std::size_t>(i)]));
      return p;
    };
    if (divisor == 216) {  // fast enough to see the envelope
      EXPECT_LT(peakIn(first, first + 12), 0.05f);
      EXPECT_GT(peakIn(first + 96, first + 150), 0.24f);
      EXPECT_LT(peakIn(end - 12, end), 0.05f);
    }
    for (std::size_t i = static_cast<std::size_t>(end); i < t.out.size(); ++i)
      ASSERT_EQ(t.out[i], 0.0f);
  }
}

// The highest pitch the game plays, 5524 Hz: every harmonic above half the sample rate folds
// back to some frequency below it; each such alias must be 50 dB below the fundamental.
TEST(ToneRender, AliasesOfAHighPitchLieFiftyDecibelsDown) {
  const SteadyTone tone(216);
  const double f0 = tone.f0;
  ASSERT_GT(tone.fundamental, 0.0);
  double worst = -300;
  for (int k = 5; k <= 199; k += 2) {  // odd harmonics; the 3rd (16.6 kHz) is real
    const double alias = folded(k * f0);
    // Skip an alias that lands on the fundamental or the 3rd harmonic (none does at 48 kHz).
    if (std::abs(alias - f0) < 20 || std::abs(alias - 3 * f0) < 20) continue;
    const double db = tone.levelDb(alias);
    worst = std::max(worst, db);
    EXPECT_LT(db, -50.0) << "harmonic " << k << " at " << alias << " Hz";
  }
  RecordProperty("worst_alias_db", std::to_string(worst));
}

// A cut fades the sound out within the fade and leaves exact zeros; the tones queued before it
// and not begun are dropped, a tone queued after it plays.
TEST(ToneRender, ACutFadesOutAndDropsWhatWasQueued) {
  Render t;
  t.run(1000, {{330, 596}, {330, 2386}});
  t.to(9600);
  const std::int64_t cut = 10000;
  cutTones(*t.r, cut);
  queueTone(*t.r, true, 20000, 66, 1193);  // after a cut, always a run of its own
  t.to(40000);
  const auto [first, end] = soundingExtent(t.out, 0, 15000);
  EXPECT_EQ(first, 1000);
  EXPECT_GE(end, cut);
  EXPECT_LE(end, cut + t.r->synth.fadeFrames + 1);
  for (std::int64_t i = end; i < 20000; ++i)
    ASSERT_EQ(t.out[static_cast<std::size_t>(i)], 0.0f) << i;
  const auto [again, againEnd] = soundingExtent(t.out, 15000);
  EXPECT_EQ(again, 20000);
  EXPECT_NEAR(static_cast<double>(againEnd - again), t.samples(66), 1.0);
  EXPECT_NEAR(measuredPitch(t.out, again + 100, againEnd - 100) / pitchOf(1193), 1.0, 0.005);

  // A cut while nothing sounds changes nothing.
  cutTones(*t.r, 41000);
  t.to(45000);
  EXPECT_EQ(soundingExtent(t.out, 40000).first, -1);
  EXPECT_TRUE(toneRendererQuiet(*t.r));
}

// Divisor 18 (frequency 0) is a pitch far above hearing: silent, yet it takes its place in the
// run, and the tone after it starts on time.
TEST(ToneRender, ASilentToneKeepsItsTimeInTheRun) {
  Render t;
  t.run(500, {{66, 596}, {66, 18}, {66, 596}});
  t.to(20000);
  const double one = t.samples(66);
  const auto [first, end] = soundingExtent(t.out, 0, static_cast<std::int64_t>(500 + 1.5 * one));
  EXPECT_EQ(first, 500);
  EXPECT_NEAR(static_cast<double>(end - 500), one, 1.0);
  const auto [back, backEnd] = soundingExtent(t.out, static_cast<std::int64_t>(500 + 1.5 * one));
  EXPECT_NEAR(static_cast<double>(back - 500), 2 * one, 1.0);
  EXPECT_NEAR(static_cast<double>(backEnd - 500), 3 * one, 1.0);
}

// Across the level screen's pitches (1500 to 5524 Hz), the ones whose aliases come closest to
// the Nyquist frequency among them: every alias, wherever it folds to, lies 60 dB down.
TEST(ToneRender, AliasesUpToTheNyquistFrequencyLieSixtyDecibelsDown) {
  for (std::uint16_t divisor : {216, 219, 248, 300, 397, 596, 795}) {
    SCOPED_TRACE(divisor);
    const SteadyTone tone(divisor);
    const double f0 = tone.f0;
    ASSERT_GT(tone.fundamental, 0.0);
    for (int k = 3; k * f0 < 8 * rate; k += 2) {
      if (k * f0 < rate / 2.0) continue;  // a real harmonic
      const double alias = folded(k * f0);
      // An alias on top of a real harmonic cannot be told from it.
      bool onHarmonic = false;
      for (int h = 1; h * f0 < rate / 2.0; h += 2)
        onHarmonic = onHarmonic || std::abs(alias - h * f0) < 20;
      if (onHarmonic || alias < 20) continue;
      EXPECT_LT(tone.levelDb(alias), -60.0) << "harmonic " << k << " at " << alias << " Hz";
    }
  }
}

// A run fallen behind the clock (its output started late) is cut where the clock puts the next
// tone, which begins a run of its own there; a run within the bound goes on end to end.
TEST(ToneRender, ARunFallenBehindTheClockIsCutToCatchUp) {
  const struct {
    const char* what;
    double behindSeconds;  // how much later than the clock's sample the run ends
    bool cut;
    // clang-format off
  } cases[] = {
      {"on time",                     0.0,                        false},
      {"just within the bound",       toneMaxLagSeconds - 0.001,  false},
      {"past the bound",              toneMaxLagSeconds + 0.001,  true},
      {"a tenth of a second behind",  0.1,                        true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Render t;
    t.run(500, {{66, 596}, {66, 1193}});
    const double runEnd = 500 + t.samples(132);
    const auto clock = static_cast<std::int64_t>(runEnd - c.behindSeconds * rate);
    t.to(1000);
    EXPECT_EQ(catchUpTones(*t.r, clock), c.cut);
    queueTone(*t.r, true, clock, 33, 596);
    t.to(static_cast<std::int64_t>(runEnd) + 6000);
    const auto [first, end] = soundingExtent(t.out);
    EXPECT_EQ(first, 500);
    if (!c.cut) {
      EXPECT_NEAR(static_cast<double>(end), runEnd + t.samples(33), 1.0);
      EXPECT_EQ(zeroPairAt(t.out, first, end), -1);
      continue;
    }
    // Cut off at the clock's sample with a fade, and the tone whole after it.
    EXPECT_NEAR(static_cast<double>(end),
                static_cast<double>(clock + t.r->synth.fadeFrames) + t.samples(33), 2.0);
  }
}
