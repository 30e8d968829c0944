// Which tones are heard end to end: the gap the game leaves after the heard end of the tone
// before decides, up to the join window; past the held lag the tone before is held on, so that
// gaps never add up; a cut-off always starts a run of its own.
#include <gtest/gtest.h>

#include "host/sound/heard_runs.h"
#include "host/host.h"

namespace {
constexpr std::uint16_t pitch = 2386, otherPitch = 596;
}

TEST(HeardRuns, AGapWithinTheJoinWindowIsClosedAndTheRunGoesOn) {
  const std::int64_t start = 1'000'000'000;
  const std::int64_t end = start + stepOffsetNanos(66);
  const struct {
    const char* what;
    std::int64_t askedAt;
    bool follows;
    bool held;
    // clang-format off
  } cases[] = {
      {"at the end",                                     end,                           true,  false},
      {"a nanosecond before it (rounding of step times)", end - 1,                      true,  false},
      {"at the held lag",                                end + toneHeldLagNanos,         true,  false},
      {"just past the held lag",                         end + toneHeldLagNanos + 1,     true,  true},
      {"just inside the window",                         end + toneJoinWindowNanos - 1,  true,  true},
      {"at the window",                                  end + toneJoinWindowNanos,      false, false},
      {"long after",                                     end + 1'000'000'000,            false, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeardRuns heard;
    const HeardTone first = hearTone(heard, start, 66, pitch);
    EXPECT_FALSE(first.follows);
    EXPECT_EQ(first.start, start);
    EXPECT_EQ(first.holdSteps, 0);
    const HeardTone second = hearTone(heard, c.askedAt, 33, otherPitch);
    EXPECT_EQ(second.follows, c.follows);
    EXPECT_EQ(second.holdSteps > 0, c.held);
    if (!c.follows) {
      EXPECT_EQ(second.start, c.askedAt);
      continue;
    }
    // End to end after the tone before, held on for whole steps of its own pitch: just enough
    // to bring the heard start within the held lag of the game's.
    EXPECT_EQ(second.start, start + stepOffsetNanos(66 + second.holdSteps));
    if (c.held) {
      EXPECT_EQ(second.holdDivisor, pitch);
    }
    EXPECT_LE(c.askedAt - second.start, toneHeldLagNanos);
    EXPECT_GT(c.askedAt - second.start, toneHeldLagNanos - stepOffsetNanos(1));

    // The next tone is judged against the heard end, which the join has placed.
    const std::int64_t heardEnd = start + stepOffsetNanos(66 + second.holdSteps + 33);
    const HeardTone third = hearTone(heard, heardEnd + toneJoinWindowNanos - 1, 33, pitch);
    EXPECT_TRUE(third.follows);
    EXPECT_EQ(third.holdDivisor, otherPitch);
  }
  // A cut-off: whatever comes next begins a run where it is asked for.
  HeardRuns heard;
  hearTone(heard, start, 66, pitch);
  hearSilence(heard);
  const HeardTone after = hearTone(heard, end, 33, pitch);
  EXPECT_FALSE(after.follows);
  EXPECT_EQ(after.start, end);
}

// A caller late at every tone: its gaps would add up past the window within a few tones, but
// each hold brings the heard run back, so the whole run is heard end to end and never more
// than the held lag behind the game's.
TEST(HeardRuns, GapsAtEveryToneDoNotAddUp) {
  // The largest gap that always joins: the heard run may be up to the held lag behind.
  const std::int64_t widest = toneJoinWindowNanos - toneHeldLagNanos - 1;
  for (std::int64_t gap : {std::int64_t{1'000'000}, std::int64_t{5'000'000}, widest}) {
    SCOPED_TRACE(testing::Message() << "a gap of " << gap << " ns before every tone");
    HeardRuns heard;
    std::int64_t gameStart = 1'000'000'000;
    const HeardTone first = hearTone(heard, gameStart, 66, pitch);
    std::int64_t heardSteps = 66;
    for (int k = 1; k < 40; ++k) {
      gameStart += stepOffsetNanos(66) + gap;
      const HeardTone t = hearTone(heard, gameStart, 66, pitch);
      ASSERT_TRUE(t.follows) << "tone " << k;
      heardSteps += t.holdSteps;
      EXPECT_EQ(t.start, first.start + stepOffsetNanos(heardSteps)) << "tone " << k;
      EXPECT_LE(gameStart - t.start, toneHeldLagNanos) << "tone " << k;
      heardSteps += 66;
    }
  }
}

// How far behind the clock the device renders: the whole join window until the game's thread
// has shown how late it is; twice its latest lateness and a millisecond from then on, raised
// at once by a later hand-over and lowered only after two quiet periods; never past the window.
TEST(LateWakes, TheAllowanceFollowsTheLatestRecentHandOver) {
  const std::int64_t t0 = 5'000'000'000, period = lateWakePeriodNanos, ms = 1'000'000;
  LateWakes w;
  noteHandOver(w, t0, t0 + ms);  // early: handed over before it is heard
  EXPECT_EQ(joinAllowance(w, t0), toneJoinWindowNanos) << "cautious at first";
  EXPECT_EQ(joinAllowance(w, t0 + period), minJoinAllowanceNanos) << "one period on time";

  noteHandOver(w, t0 + period + 10 * ms, t0 + period + 7 * ms);  // 3 ms late
  EXPECT_EQ(joinAllowance(w, t0 + period + 10 * ms), 7 * ms) << "raised at once";
  EXPECT_EQ(joinAllowance(w, t0 + 2 * period + 10 * ms), 7 * ms) << "kept a period more";
  EXPECT_EQ(joinAllowance(w, t0 + 3 * period + 20 * ms), minJoinAllowanceNanos)
      << "two quiet periods";
  EXPECT_EQ(joinAllowance(w, t0 + 9 * period), minJoinAllowanceNanos) << "a long silence";

  noteHandOver(w, t0 + 9 * period + ms, t0 + 9 * period - 12 * ms);  // 13 ms late
  EXPECT_EQ(joinAllowance(w, t0 + 9 * period + ms), toneJoinWindowNanos) << "never past it";
}
