#include "console/game_clock.h"

#include "console/console.h"
#include "host/host.h"

namespace {

constexpr std::int64_t tickPeriods = 65536;
constexpr __int128 nanosPerSecond = 1000000000;
constexpr std::int64_t nanosPerDay = 86400LL * 1000000000LL;

}  // namespace

std::int64_t tickAt(std::int64_t timeOfDayNanos) {
  return static_cast<std::int64_t>(timeOfDayNanos * static_cast<__int128>(pitClockHz) /
                                   (tickPeriods * nanosPerSecond));
}

std::int64_t tickStart(std::int64_t tick) {
  const __int128 scaled = tick * static_cast<__int128>(tickPeriods) * nanosPerSecond;
  return static_cast<std::int64_t>((scaled + pitClockHz - 1) / pitClockHz);
}

namespace {

// The clock value during a tick.
float clockValueOfTick(std::int64_t tick) {
  const std::int64_t hundredths =
      static_cast<std::int64_t>(tick * static_cast<__int128>(tickPeriods) * 100 / pitClockHz);
  // N / 100 rounded once to single precision: the double quotient is close enough that
  // converting it gives the correctly rounded float.
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

}  // namespace

float clockValueAt(std::int64_t timeOfDayNanos) { return clockValueOfTick(tickAt(timeOfDayNanos)); }

float secondsSinceMidnight() { return clockValueAt(host::timeOfDayNanos()); }

std::int64_t clockPassesAt(float value, bool orEqual) {
  const std::int64_t now = host::monotonicNanos();
  const std::int64_t tod = host::timeOfDayNanos();
  const auto passes = [&](std::int64_t tick) {
    const float v = clockValueOfTick(tick);
    return orEqual ? v >= value : v > value;
  };
  // The clock only grows during a day: the first tick that passes, by bisection.
  std::int64_t low = tickAt(tod) + 1;
  std::int64_t high = tickAt(nanosPerDay - 1);
  if (low > high || !passes(high)) return now + (nanosPerDay - tod);
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    if (passes(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return now + (tickStart(low) - tod);
}

void waitSeconds(Console& io, float d) {
  checkEvents(io);
  const float start = secondsSinceMidnight();
  const float end = start + d;
  checkEvents(io);
  for (;;) {
    checkEvents(io);
    const float now = secondsSinceMidnight();
    // A reading below the start means midnight has passed: the wait is over.
    if (!(now < end) || now < start) break;
    idleUntil(io, clockPassesAt(end, true));  // the reading that ends it, or midnight
  }
  checkEvents(io);
}

void pauseSeconds(Console& io, std::int32_t n) {
  const std::int32_t q = n / 5 + (n % 5 >= 3 ? 1 : 0);
  const std::int64_t ticks = 18 * static_cast<std::int64_t>(n) + q;
  // Keys typed before the pause are not key presses during it.
  serviceKeyboard(io);
  const std::uint32_t keysBefore = io.keyboard.keyDowns;
  const std::int64_t tod = host::timeOfDayNanos();
  const std::int64_t end = host::monotonicNanos() + (tickStart(tickAt(tod) + ticks) - tod);
  while (host::monotonicNanos() < end) {
    idleUntil(io, end);
    serviceKeyboard(io);
    if (io.keyboard.keyDowns > keysBefore) break;
  }
}
