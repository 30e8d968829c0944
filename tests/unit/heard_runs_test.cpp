// Which tones are heard end to end: the gap the game leaves after the heard end of the tone
// before decides, up to the join window; a cut-off always starts a run of its own.
#include <gtest/gtest.h>

#include "host/heard_runs.h"
#include "host/host.h"

TEST(HeardRuns, AGapWithinTheJoinWindowIsClosedAndTheRunGoesOn) {
  const std::int64_t start = 1'000'000'000;
  const std::int64_t end = start + stepOffsetNanos(66);
  const struct {
    const char* what;
    std::int64_t askedAt;
    bool follows;
    // clang-format off
  } cases[] = {
      {"at the end", end, true},
      {"a nanosecond before it (rounding of step times)", end - 1, true},
      {"just inside the window", end + toneJoinWindowNanos - 1, true},
      {"at the window", end + toneJoinWindowNanos, false},
      {"long after", end + 1'000'000'000, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeardRuns heard;
    const HeardTone first = hearTone(heard, start, 66);
    EXPECT_FALSE(first.follows);
    EXPECT_EQ(first.start, start);
    const HeardTone second = hearTone(heard, c.askedAt, 33);
    EXPECT_EQ(second.follows, c.follows);
    EXPECT_EQ(second.start, c.follows ? end : c.askedAt);
    // The next tone is judged against the heard end, which a join has brought forward.
    const std::int64_t heardEnd =
        second.start +
        (c.follows ? stepOffsetNanos(99) - stepOffsetNanos(66) : stepOffsetNanos(33));
    const HeardTone third = hearTone(heard, heardEnd + toneJoinWindowNanos - 1, 33);
    EXPECT_TRUE(third.follows);
    EXPECT_NEAR(static_cast<double>(third.start), static_cast<double>(heardEnd), 1.0);
  }
  // A cut-off: whatever comes next begins a run where it is asked for.
  HeardRuns heard;
  hearTone(heard, start, 66);
  hearSilence(heard);
  const HeardTone after = hearTone(heard, end, 33);
  EXPECT_FALSE(after.follows);
  EXPECT_EQ(after.start, end);
}
