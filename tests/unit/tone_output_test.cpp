// playTone on the simulated host: the arithmetic of lengths and pitches, the refused
// arguments, and the timeline of waits and tone starts on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "console/console.h"
#include "console/program_exit.h"
#include "console/tone_output.h"
#include "host/host.h"
#include "host/sim/sim_host.h"
#include "reference.h"

namespace {

struct Speaker : ::testing::Test {
  Console io;
  void SetUp() override { fresh(); }
  // A new host and a new console, for each case of a table.
  void fresh() {
    sim::reset(sim::clockTime(12, 0, 0));
    io = Console{};
    attachHost(io);
  }
  const std::vector<sim::ToneRecord>& tones() { return sim::host().tones; }
  std::int64_t now() { return sim::host().now; }
  void sleepTo(std::int64_t t) { host::waitUntil(t); }
};

std::string refusal(Console& io, std::int16_t frequency, float duration) {
  try {
    playTone(io, frequency, duration);
  } catch (const ProgramExit& e) {
    return e.message ? e.message : "(no message)";
  }
  return "(accepted)";
}

}  // namespace

TEST_F(Speaker, DurationsGiveTheirStepCounts) {
  const struct {
    float duration;
    int steps;
  } cases[] = {{1.0f, 33},       {2.0f, 66},   {5.0f, 165},
               {10.0f, 330},     {0.0228f, 1},  // 22 x 0.0228 = 0.5016: n = 1
               {0.0227f, 0},                    // 0.4994: n = 0, nothing
               {0.25f, 9},                      // 5.5: ties to even, n = 6
               {0.75f, 24},                     // 16.5: ties to even, n = 16
               {2979.0f, 65535},                // n = 65535 would give 98302 steps: limited
               {65535.4f, 65535}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    EXPECT_EQ(toneSteps(c.duration), c.steps);
  }
  // Through playTone, each while idle.
  for (float d : {1.0f, 2.0f, 5.0f, 10.0f}) {
    fresh();
    playTone(io, 1000, d);
    ASSERT_EQ(tones().size(), 1u);
    EXPECT_EQ(tones()[0].steps, toneSteps(d)) << d;
  }
}

TEST_F(Speaker, FrequenciesGiveTheTimerDivisor) {
  const struct {
    std::int16_t frequency;
    std::uint16_t divisor;
  } cases[] = {{50, 23863}, {5499, 216}, {0, 18}, {37, 32248}, {2000, 596}, {32767, 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frequency);
    EXPECT_EQ(toneDivisor(c.frequency), c.divisor);
    fresh();
    playTone(io, c.frequency, 1.0f);
    ASSERT_EQ(tones().size(), 1u);
    EXPECT_EQ(tones()[0].divisor, c.divisor);
  }
}

TEST_F(Speaker, RefusesArgumentsOutOfRange) {
  const struct {
    std::int16_t frequency;
    float duration;
  } refused[] = {{1000, -1.0f},
                 {1000, -0.0001f},
                 {1000, 65535.5f},  // rounds (ties to even) to 65536
                 {1000, 70000.0f},
                 {1000, std::numeric_limits<float>::infinity()},
                 {1000, std::numeric_limits<float>::quiet_NaN()},
                 {1, 1.0f},
                 {36, 1.0f},
                 {-1, 1.0f},
                 {-32768, 1.0f}};
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.duration);
    EXPECT_EQ(refusal(io, c.frequency, c.duration), "Illegal function call");
  }
  EXPECT_TRUE(tones().empty());
  EXPECT_EQ(refusal(io, 37, 65535.4f), "(accepted)");
}

TEST_F(Speaker, TinyDurationDoesNothingAndZeroSilencesAtOnce) {
  playTone(io, 1000, 2.0f);
  sleepTo(stepNs(10));
  playTone(io, 2000, 0.02f);  // n = 0: no effect, the tone goes on
  EXPECT_EQ(now(), stepNs(10));
  EXPECT_EQ(tones().size(), 1u);
  EXPECT_TRUE(sim::host().silences.empty());
  EXPECT_TRUE(io.tones.playing);

  playTone(io, 2000, 2.0f);  // a second tone behind it (waits for the first's last step)
  ASSERT_EQ(tones().size(), 2u);
  playTone(io, 2000, 0.0f);  // cuts both off at once
  EXPECT_EQ(now(), stepNs(66));
  ASSERT_EQ(sim::host().silences.size(), 1u);
  EXPECT_EQ(sim::host().silences[0], now());
  EXPECT_FALSE(io.tones.playing);
  EXPECT_EQ(io.tones.count, 0);

  // Idle again: the next call returns at once and starts a new run.
  playTone(io, 300, 1.0f);
  EXPECT_EQ(now(), stepNs(66));
  ASSERT_EQ(tones().size(), 3u);
  EXPECT_EQ(tones()[2].start, stepNs(66) + stepNs(1));

  silenceTones(io.tones);  // as every end of the program does
  EXPECT_EQ(sim::host().silences.size(), 2u);
  EXPECT_FALSE(io.tones.playing);
}

// When each call returns and when its tone starts. Tone A (66 steps) is queued at 0 while the
// player is idle; it begins at the player's first step and ends at step 67.
TEST_F(Speaker, CallsWaitForTheToneBeforeAndFollowItWithoutAGap) {
  const struct {
    const char* what;
    std::int64_t callAt;
    std::int64_t returnsAt;
    std::int64_t startsAt;
    // clang-format off
  } cases[] = {
      {"while A sounds with many steps left", stepNs(20), stepNs(66), stepNs(67)},
      {"at A's second-to-last step", stepNs(65), stepNs(66), stepNs(67)},
      {"in A's last step", stepNs(66) + 500000, stepNs(66) + 500000, stepNs(67)},
      {"after A ended: a new run", stepNs(67), stepNs(67), stepNs(67) + stepNs(1)},
      {"long after", 5 * sim::seconds, 5 * sim::seconds, 5 * sim::seconds + stepNs(1)},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    playTone(io, 1000, 2.0f);
    EXPECT_EQ(now(), 0);  // idle: returns at once
    ASSERT_EQ(tones().size(), 1u);
    EXPECT_EQ(tones()[0].start, stepNs(1));
    sleepTo(c.callAt);
    playTone(io, 500, 5.0f);
    EXPECT_EQ(now(), c.returnsAt);
    ASSERT_EQ(tones().size(), 2u);
    EXPECT_EQ(tones()[1].start, c.startsAt);
    EXPECT_EQ(tones()[1].queuedAt, c.returnsAt);
  }
}

// Back-to-back calls: the first tone has not begun at the second call, which therefore goes
// straight through; the third waits until the first is in its last step, the fourth until the
// second is. The tones follow each other without a gap.
TEST_F(Speaker, BackToBackCallsRunAtMostTwoTonesAhead) {
  playTone(io, 300, 5.0f);  // 165 steps: [1, 166)
  EXPECT_EQ(now(), 0);
  playTone(io, 100, 10.0f);  // 330 steps: [166, 496)
  EXPECT_EQ(now(), 0);
  playTone(io, 1000, 1.0f);  // 33 steps: [496, 529)
  EXPECT_EQ(now(), stepNs(165));
  playTone(io, 2000, 1.0f);  // [529, 562)
  EXPECT_EQ(now(), stepNs(495));
  ASSERT_EQ(tones().size(), 4u);
  const std::int64_t starts[] = {stepNs(1), stepNs(166), stepNs(496), stepNs(529)};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(tones()[i].start, starts[i]) << i;
  // The queue runs empty at the end of the last tone.
  sleepTo(stepNs(562) - 1);
  advanceTones(io.tones, now());
  EXPECT_TRUE(io.tones.playing);
  sleepTo(stepNs(562));
  advanceTones(io.tones, now());
  EXPECT_FALSE(io.tones.playing);
}

// A busy host wakes a waiting call late. Three back-to-back tones of 66 steps: A [1, 67),
// B [67, 133); the third call may go on at step 66, in A's last step. Woken later than that,
// it goes on when it wakes, however far the player has moved meanwhile: a wake past A's end
// (B sounding with many steps left) does not wait for B as well, and a wake past B's end
// finds the player idle and starts a new run.
TEST_F(Speaker, ACallWokenLateGoesOnWhenItWakes) {
  const struct {
    const char* what;
    std::int64_t late;
    std::int64_t startsAt;  // the third tone
    // clang-format off
  } cases[] = {
      {"on time", 0, stepNs(133)},
      {"still in A's last step", 1 * sim::ms, stepNs(133)},
      {"B begun", 3 * sim::ms, stepNs(133)},
      {"B in its last step", stepNs(132) - stepNs(66), stepNs(133)},
      {"B ended", 200 * sim::ms, stepNs(66) + 200 * sim::ms + stepNs(1)},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    sim::host().onWake = [&](sim::SimHost&, std::int64_t due) {
      return due == stepNs(66) ? due + c.late : due;
    };
    playTone(io, 1000, 2.0f);
    playTone(io, 500, 2.0f);
    playTone(io, 250, 2.0f);
    EXPECT_EQ(now(), stepNs(66) + c.late);
    ASSERT_EQ(tones().size(), 3u);
    EXPECT_EQ(tones()[2].queuedAt, stepNs(66) + c.late);
    EXPECT_EQ(tones()[2].start, c.startsAt);
  }
}

// While playTone waits, the keyboard is served: keys go to the type-ahead buffer, a trapped
// function key is only noted and its handler runs at the caller's next event check.
TEST_F(Speaker, KeysTypedDuringTheWaitAreKeptAndTrapsOnlyNoted) {
  int handled = 0;
  setKeyHandler(io.traps, 1, [&] { ++handled; });
  enableKeyTrap(io.traps, 1);
  sim::typeAt(20 * sim::ms, "7");
  sim::typeAt(40 * sim::ms, "\x1bOP");  // F1
  sim::typeAt(60 * sim::ms, "x");
  playTone(io, 1000, 2.0f);
  playTone(io, 1000, 2.0f);
  playTone(io, 1000, 2.0f);  // waits until 113 ms
  EXPECT_EQ(now(), stepNs(66));
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(io.traps.slots[1].pressed);
  ASSERT_EQ(io.keyboard.count, 2);  // read while waiting, before anything else asked

  checkEvents(io);
  EXPECT_EQ(handled, 1);
  PcKey key;
  ASSERT_TRUE(takeKey(io.keyboard, key));
  EXPECT_EQ(key.code, '7');
  ASSERT_TRUE(takeKey(io.keyboard, key));
  EXPECT_EQ(key.code, 'x');
  EXPECT_FALSE(takeKey(io.keyboard, key));
}

TEST_F(Speaker, CtrlBreakDuringTheWaitEndsTheProgram) {
  sim::typeAt(30 * sim::ms, "\x03");
  playTone(io, 1000, 2.0f);
  playTone(io, 1000, 2.0f);
  try {
    playTone(io, 1000, 2.0f);
    FAIL() << "no break";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
    EXPECT_STREQ(e.message, "*Break*");
  }
  EXPECT_EQ(now(), 30 * sim::ms);
  EXPECT_EQ(tones().size(), 2u);
}
