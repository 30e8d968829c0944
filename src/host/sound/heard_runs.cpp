#include "host/sound/heard_runs.h"

#include <algorithm>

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

namespace {
// The periods begin at the first hand-over.
void turnPeriod(LateWakes& w, std::int64_t now) {
  if (w.periodStart == 0) w.periodStart = now;
  if (now - w.periodStart < lateWakePeriodNanos) return;
  w.latestBefore = now - w.periodStart < 2 * lateWakePeriodNanos ? w.latest : 0;
  w.latest = 0;
  w.periodStart = now;
}
}  // namespace

void noteHandOver(LateWakes& w, std::int64_t now, std::int64_t heardStart) {
  turnPeriod(w, now);
  w.latest = std::max(w.latest, now - heardStart);
}

std::int64_t joinAllowance(LateWakes& w, std::int64_t now) {
  turnPeriod(w, now);
  const std::int64_t late = std::max(w.latest, w.latestBefore);
  return std::clamp(2 * late + minJoinAllowanceNanos, minJoinAllowanceNanos, toneJoinWindowNanos);
}
