#include "host/sound/heard_runs.h"

#include "host/host.h"

HeardTone hearTone(HeardRuns& h, std::int64_t start, std::uint16_t steps, std::uint16_t divisor) {
  HeardTone t;
  const auto heardEnd = [&] { return h.runStart + stepOffsetNanos(h.runSteps); };
  // A start before the heard end (by the rounding of step times to nanoseconds) follows too.
  if (h.open && start - heardEnd() < toneJoinWindowNanos) {
    t.follows = true;
    // Fewer than toneJoinWindowNanos / step of them, so the count fits.
    while (start - heardEnd() > toneHeldLagNanos) {
      ++t.holdSteps;
      ++h.runSteps;
    }
    t.holdDivisor = t.holdSteps > 0 ? h.lastDivisor : 0;
    t.start = heardEnd();
    h.runSteps += steps;
    h.lastDivisor = divisor;
    return t;
  }
  h.open = true;
  h.runStart = start;
  h.runSteps = steps;
  h.lastDivisor = divisor;
  t.start = start;
  return t;
}
