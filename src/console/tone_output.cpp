#include "console/tone_output.h"

#include <cmath>

#include "console/console.h"
#include "console/program_exit.h"
#include "host/host.h"

namespace {

constexpr std::int64_t nanosPerSecond = 1000000000;

// The PC's sound routine divides this rounded figure of the timer's clock by the frequency
// asked for, while the timer itself counts at pitClockHz (1,193,182 Hz): the divisor comes from
// the one, the pitch heard from the other, a little above the frequency asked for.
constexpr std::int32_t divisorDividend = 1193180;

// The player's step at a monotonic time (-1 before the run), and the time a step begins.
std::int64_t stepAt(const ToneOutput& t, std::int64_t now) {
  const __int128 elapsed = now - t.runStart;
  if (elapsed < 0) return -1;
  return static_cast<std::int64_t>(elapsed * pitClockHz / (stepPeriods * nanosPerSecond));
}

std::int64_t stepTime(const ToneOutput& t, std::int64_t step) {
  return t.runStart + stepOffsetNanos(step);
}

int notBegun(const ToneOutput& t, std::int64_t step) {
  int n = 0;
  for (int i = 0; i < t.count; ++i)
    if (t.queue[static_cast<std::size_t>(i)].beginStep > step) ++n;
  return n;
}

bool mustWaitAtStep(const ToneOutput& t, std::int64_t step) {
  if (!t.playing) return false;
  // Tones that have ended by `step` do not count; the first that has not ended may be sounding.
  for (int i = 0; i < t.count; ++i) {
    const QueuedTone& q = t.queue[static_cast<std::size_t>(i)];
    const std::int64_t end = q.beginStep + q.steps;
    if (end <= step) continue;
    if (q.beginStep <= step && end - step >= 2) return true;
    break;
  }
  return notBegun(t, step) >= 2;
}

}  // namespace

bool toneCallMustWait(const ToneOutput& t, std::int64_t now, std::int64_t* freeAt) {
  const std::int64_t step = stepAt(t, now);
  if (!mustWaitAtStep(t, step)) return false;
  // Waiting ends at one of the steps where a tone begins or is one step from its end.
  std::int64_t best = INT64_MAX;
  for (int i = 0; i < t.count; ++i) {
    const QueuedTone& q = t.queue[static_cast<std::size_t>(i)];
    for (std::int64_t candidate : {q.beginStep, q.beginStep + q.steps - 1, q.beginStep + q.steps}) {
      if (candidate > step && candidate < best && !mustWaitAtStep(t, candidate)) best = candidate;
    }
  }
  if (freeAt) *freeAt = stepTime(t, best);
  return true;
}

std::uint16_t toneSteps(float duration) {
  if (!(duration >= 0.0f)) illegalFunctionCall();  // negative, or not a number
  if (std::nearbyint(static_cast<double>(duration)) > 65535.0) illegalFunctionCall();
  double n = std::nearbyint(22.0 * static_cast<double>(duration));  // ties to even
  if (n > 65535.0) n = 65535.0;
  const auto whole = static_cast<std::int64_t>(n);
  const std::int64_t steps = whole + whole / 2;
  return static_cast<std::uint16_t>(steps > 65535 ? 65535 : steps);
}

std::uint16_t toneDivisor(std::int16_t frequency) {
  if (frequency == 0) return 18;
  if (frequency < 37) illegalFunctionCall();
  return static_cast<std::uint16_t>(divisorDividend / frequency);
}

void advanceTones(ToneOutput& t, std::int64_t now) {
  if (!t.playing) return;
  const std::int64_t step = stepAt(t, now);
  int ended = 0;
  while (ended < t.count) {
    const QueuedTone& q = t.queue[static_cast<std::size_t>(ended)];
    if (q.beginStep + q.steps > step) break;
    ++ended;
  }
  for (int i = ended; i < t.count; ++i)
    t.queue[static_cast<std::size_t>(i - ended)] = t.queue[static_cast<std::size_t>(i)];
  t.count -= ended;
  if (t.count == 0) t.playing = false;
}

void playTone(Console& io, std::int16_t frequency, float duration) {
  ToneOutput& t = io.tones;
  if (!(duration >= 0.0f)) illegalFunctionCall();
  if (duration == 0.0f) {
    silenceTones(t);
    return;
  }
  const std::uint16_t steps = toneSteps(duration);
  if (steps == 0) return;

  // Wait for the earlier tone, serving the keyboard meanwhile but running no event handler,
  // until the moment the rule gives. The rule is asked once: a host that wakes later than that
  // moment, when the next queued tone has begun with many steps left, must not make the call
  // wait for that tone as well.
  std::int64_t now = host::monotonicNanos();
  advanceTones(t, now);
  std::int64_t freeAt = 0;
  if (toneCallMustWait(t, now, &freeAt)) {
    while (now < freeAt) {
      idleUntil(io, freeAt);
      serviceKeyboard(io);
      now = host::monotonicNanos();
      advanceTones(t, now);
    }
  }

  const std::uint16_t divisor = toneDivisor(frequency);
  if (!t.playing) {
    t.playing = true;
    t.runStart = now;
    t.count = 0;
  }
  // The player, once started, makes its first step one step period later; the first tone
  // begins there. Until then it has not begun, so a second call at once does not wait.
  QueuedTone q;
  if (t.count == 0) {
    q.beginStep = 1;
  } else {
    const QueuedTone& last = t.queue[static_cast<std::size_t>(t.count - 1)];
    q.beginStep = last.beginStep + last.steps;
  }
  q.steps = steps;
  q.divisor = divisor;
  t.queue[static_cast<std::size_t>(t.count++)] = q;
  host::toneQueued(t.runStart, q.beginStep, q.steps, q.divisor);
}

void silenceTones(ToneOutput& t) {
  t.playing = false;
  t.count = 0;
  host::toneSilence();
}
