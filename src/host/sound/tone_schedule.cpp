/*
 * Waiting tones sit in a ring, each stamped with the current generation; a cut raises it, so once
 * due it drops the older tones and spares those queued later.
 */
#include "host/sound/tone_schedule.h"

#include <algorithm>

bool scheduleTone(ToneSchedule& s, bool continuesRun, std::int64_t startSample,
                  std::int64_t notBefore, std::uint16_t steps, std::uint16_t divisor) {
  if (steps == 0 || s.count == toneQueueCapacity) return false;
  ScheduledTone t;
  t.startSample = std::max(startSample, notBefore);
  t.steps = steps;
  t.divisor = divisor;
  t.newRun = !(continuesRun && s.runOpen);
  t.generation = s.generation;
  // With head 62 and count 5 this is slot 67 % 64 = 3.
  s.queue[static_cast<std::size_t>((s.head + s.count) % toneQueueCapacity)] = t;
  ++s.count;
  s.runOpen = true;
  return true;
}

void scheduleCut(ToneSchedule& s, std::int64_t atSample, std::int64_t notBefore) {
  const std::int64_t at = std::max(atSample, notBefore);
  s.cutSample = s.cutPending ? std::min(s.cutSample, at) : at;
  s.cutPending = true;
  // A second cut also covers tones queued since the first, even when the first's earlier sample
  // stands.
  s.cutGeneration = s.generation;
  ++s.generation;
  s.runOpen = false;
}

bool takeDueCut(ToneSchedule& s, std::int64_t n) {
  if (!s.cutPending || s.cutSample > n) return false;
  s.cutPending = false;
  while (s.count > 0 && nextTone(s).generation <= s.cutGeneration) takeTone(s);
  return true;
}

ScheduledTone takeTone(ToneSchedule& s) {
  const ScheduledTone t = nextTone(s);
  s.head = (s.head + 1) % toneQueueCapacity;
  --s.count;
  return t;
}

void closeRun(ToneSchedule& s) {
  // A tone still waiting may itself be followed, so runOpen then stays as it was.
  if (s.count == 0) s.runOpen = false;
}
