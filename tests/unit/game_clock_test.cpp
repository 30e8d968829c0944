#include <gtest/gtest.h>

#include "console/console.h"
#include "console/game_clock.h"
#include "host/sim/sim_host.h"

namespace {

constexpr std::int64_t day = 86400 * sim::seconds;

// A console on a fresh simulated host whose clock stands at the start of a tick.
struct ClockFixture : ::testing::Test {
  Console io;
  void startAtTick(std::int64_t tick) {
    sim::reset(tickStart(tick));
    io = Console{};
    attachHost(io);
  }
  std::int64_t tickNow() const { return tickAt(sim::timeOfDay()); }
};

// The first tick whose clock reading is the given value.
std::int64_t tickReading(float value) {
  std::int64_t tick = static_cast<std::int64_t>(value * 18.2) - 40;
  while (clockValueAt(tickStart(tick)) < value) ++tick;
  EXPECT_EQ(clockValueAt(tickStart(tick)), value) << "no tick reads " << value;
  return tick;
}

}  // namespace

TEST(GameClock, ReadsTheTicksTimeToTheHundredth) {
  EXPECT_EQ(clockValueAt(0), 0.0f);
  EXPECT_EQ(clockValueAt(tickStart(1) - 1), 0.0f);         // the same value until the next tick
  EXPECT_EQ(clockValueAt(tickStart(1)), 0.05f);            // 54.925 ms
  EXPECT_EQ(clockValueAt(tickStart(18)), 0.98f);           // 988.6 ms, to the hundredth below
  EXPECT_EQ(clockValueAt(tickStart(1573042)), 86399.96f);  // the last tick of the day
  EXPECT_EQ(clockValueAt(day - 1), 86399.96f);
}

TEST(GameClock, SmallWaitsAreLostInTheSinglePrecisionEndTime) {
  // end = start + d rounded to single precision; where it equals the start the wait is lost.
  struct Case {
    float start, duration;
    bool lost;
    // clang-format off
  } cases[] = {
      {8191.99f, 0.0004f, false}, {8192.00f, 0.0004f, true},
      {65535.99f, 0.002f, false}, {65536.00f, 0.002f, true},
      {86399.90f, 0.01f, false},  {86399.90f, 0.002f, true},
      {86399.90f, 0.1f, false},
  };
  // clang-format on
  for (const Case& k : cases) {
    const float end = k.start + k.duration;
    EXPECT_EQ(end == k.start, k.lost) << k.start << " + " << k.duration;
  }
}

TEST_F(ClockFixture, WaitsEndAtTheTickThatReachesTheEndTime) {
  struct Case {
    float reading;  // the clock at the call, at the start of its tick
    float duration;
    int ticksWaited;  // 0: returns at once
    // clang-format off
  } cases[] = {
      {8191.95f, 0.0004f, 1},  // the last reading below 8192: the wait is kept
      {8192.01f, 0.0004f, 0},  // from 8192 on it is lost
      {65535.94f, 0.002f, 1},
      {65536.00f, 0.002f, 0},
      {86399.90f, 0.01f, 1},   // still waits: end = start + 1/128 s
      {0.00f, 0.05f, 1},       // the next reading equals the end time: equality ends the wait
      {0.00f, 0.1f, 2},        // 0.1 s ends at the second tick
      {35995.91f, 0.1f, 2},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.reading << " + " << k.duration);
    startAtTick(tickReading(k.reading));
    const std::int64_t before = tickNow();
    waitSeconds(io, k.duration);
    EXPECT_EQ(tickNow() - before, k.ticksWaited);
    if (k.ticksWaited > 0) {
      EXPECT_EQ(sim::timeOfDay(), tickStart(tickNow()));  // woke at the tick itself
    }
  }
}

TEST_F(ClockFixture, AWaitOverMidnightEndsWhenTheClockStartsAgain) {
  startAtTick(1573042);  // 86399.96: its end time lies beyond every reading of the new day
  waitSeconds(io, 0.1f);
  EXPECT_EQ(sim::timeOfDay(), 0);
  EXPECT_EQ(secondsSinceMidnight(), 0.0f);
}

TEST_F(ClockFixture, PauseLasts36TicksForTwoSeconds) {
  startAtTick(tickReading(35995.91f));
  const std::int64_t before = tickNow();
  pauseSeconds(io, 2);
  EXPECT_EQ(tickNow() - before, 36);
  EXPECT_EQ(sim::timeOfDay(), tickStart(tickNow()));
}

TEST_F(ClockFixture, AKeyGoingDownEndsThePauseAndStaysReadable) {
  startAtTick(tickReading(35995.91f));
  const std::int64_t start = sim::host().now;
  sim::typeAt(start + 5 * sim::ms, "a");  // typed before the pause, still unread
  sim::host().now += 10 * sim::ms;        // the pause starts later in the same tick
  serviceKeyboard(io);
  sim::typeAt(start + 700 * sim::ms, " ");
  pauseSeconds(io, 2);
  EXPECT_EQ(sim::host().now, start + 700 * sim::ms);  // cut at the press, not at the earlier key

  PcKey key;
  ASSERT_TRUE(takeKey(io.keyboard, key));
  EXPECT_EQ(key.code, 'a');  // the keys stay in the order typed
  ASSERT_TRUE(takeKey(io.keyboard, key));
  EXPECT_EQ(key.code, ' ');
  EXPECT_FALSE(takeKey(io.keyboard, key));
}

TEST_F(ClockFixture, WaitsRunEventChecks) {
  startAtTick(tickReading(35995.91f));
  int handled = 0;
  setKeyHandler(io.traps, 5, [&] { ++handled; });
  enableKeyTrap(io.traps, 5);
  sim::typeAt(sim::host().now + 20 * sim::ms, "\x1b[15~");  // F5 during the wait
  waitSeconds(io, 0.1f);
  EXPECT_EQ(handled, 1);
}

TEST_F(ClockFixture, BytesHeldWhenThePauseStartsThatMakeNoKeyDoNotHideTheNextKey) {
  startAtTick(tickReading(35995.91f));
  const std::int64_t start = sim::host().now;
  sim::typeNow("\x1b[1");  // an unfinished sequence, dropped when the escape delay runs out
  sim::typeAt(start + 500 * sim::ms, "x");
  pauseSeconds(io, 2);
  EXPECT_EQ(sim::host().now, start + 500 * sim::ms);
  PcKey key;
  ASSERT_TRUE(takeKey(io.keyboard, key));
  EXPECT_EQ(key.code, 'x');
  EXPECT_FALSE(takeKey(io.keyboard, key));
}

TEST_F(ClockFixture, AKeyHeldForTheEscapeDelayWhenThePauseStartsGoesDownWhenComplete) {
  startAtTick(tickReading(35995.91f));
  const std::int64_t start = sim::host().now;
  sim::typeNow("\x1b");  // becomes the Esc key only after the escape delay, inside the pause
  pauseSeconds(io, 2);
  EXPECT_EQ(sim::host().now, start + escapeDelayNanos);  // the Esc cut it, once complete
  PcKey key;
  ASSERT_TRUE(takeKey(io.keyboard, key));
  EXPECT_EQ(key.code, 27);
  EXPECT_FALSE(takeKey(io.keyboard, key));
}

// The moment a wait on a reading sleeps until: the first later tick that reads above the value
// (or at least it), found without stepping tick by tick, as stepping would find it; midnight
// when no tick of the day does.
TEST_F(ClockFixture, ThePassingTickOfAReadingIsFoundAhead) {
  const std::int64_t lastTick = tickAt(day - 1);
  for (std::int64_t from : {tickAt(sim::clockTime(12, 0, 0)), lastTick - 100, std::int64_t{5}}) {
    startAtTick(from);
    const float now = secondsSinceMidnight();
    for (float value : {now, now + 0.05f, now + 2.0f, now + 3.7f, 86399.96f, 86400.5f}) {
      for (bool orEqual : {false, true}) {
        SCOPED_TRACE(testing::Message() << "from tick " << from << ", " << value
                                        << (orEqual ? " at least" : " above"));
        std::int64_t tick = from + 1;
        while (tick <= lastTick && !(orEqual ? clockValueAt(tickStart(tick)) >= value
                                             : clockValueAt(tickStart(tick)) > value))
          ++tick;
        const std::int64_t expected = (tick > lastTick ? day : tickStart(tick)) - tickStart(from);
        EXPECT_EQ(clockPassesAt(value, orEqual), expected);
      }
    }
  }
}
