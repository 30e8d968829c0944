#include "host/heard_runs.h"

#include "host/host.h"

HeardTone hearTone(HeardRuns& h, std::int64_t start, std::uint16_t steps) {
  HeardTone t;
  const std::int64_t heardEnd = h.runStart + stepOffsetNanos(h.runSteps);
  // A start before the heard end (by the rounding of step times to nanoseconds) follows too.
  if (h.open && start - heardEnd < toneJoinWindowNanos) {
    t.follows = true;
    t.start = heardEnd;
    h.runSteps += steps;
    return t;
  }
  h.open = true;
  h.runStart = start;
  h.runSteps = steps;
  t.start = start;
  return t;
}
