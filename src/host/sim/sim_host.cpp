/*
 * Plays the host for a program under test, with a single shared instance holding all state. Tests
 * script input and hooks on it; the program calls the host functions, which read and change the
 * same instance. waitUntil() moves the virtual clock to the next event, readKeys() decodes what
 * has arrived by then, and the display and tone calls record what the program did.
 */
#include "host/sim/sim_host.h"

#include <algorithm>
#include <stdexcept>

#include "host/host.h"

namespace sim {

namespace {
constexpr std::int64_t nanosPerDay = 86400 * seconds;
SimHost instance;

// Looks only at the front, so the script must stay in time order.
void arrive(SimHost& h) {
  while (!h.script.empty() && h.script.front().at <= h.now) {
    h.arrived.push_back(std::move(h.script.front().bytes));
    h.script.pop_front();
  }
}
}  // namespace

SimHost& host() { return instance; }

void reset(std::int64_t timeOfDay) {
  // Assigned in place: references from host() stay valid, but hooks set earlier are gone.
  instance = SimHost{};
  instance.timeOfDayAtStart = timeOfDay;
}

void typeAt(std::int64_t at, std::string bytes) {
  auto& s = instance.script;
  // With chunks at 5 and 10, a new one at 5 goes between them.
  auto it = std::upper_bound(s.begin(), s.end(), at,
                             [](std::int64_t t, const InputChunk& c) { return t < c.at; });
  s.insert(it, InputChunk{at, std::move(bytes)});
}

void typeNow(std::string bytes) { instance.arrived.push_back(std::move(bytes)); }

std::string rowText(int row, int from, int to) {
  if (to == 0) to = instance.display.columns;
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(instance.display.cells[row][c].code);
  return text;
}

// Wraps at midnight: two seconds after a start at 23:59:59 it gives one second.
std::int64_t timeOfDay() { return (instance.timeOfDayAtStart + instance.now) % nanosPerDay; }

}  // namespace sim

namespace host {

std::int64_t monotonicNanos() { return sim::instance.now; }

std::int64_t timeOfDayNanos() { return sim::timeOfDay(); }

std::size_t readKeys(PcKey* out, std::size_t capacity) {
  auto& h = sim::instance;
  // Runs before the input is collected, so bytes the hook types now are part of this read.
  if (h.onRead) h.onRead(h);
  sim::arrive(h);
  for (; !h.arrived.empty(); h.arrived.pop_front()) {
    const std::string& chunk = h.arrived.front();
    feedBytes(h.keys, reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size(), h.now);
  }
  expireEscapeDelay(h.keys, h.now);
  // Moved into the total and zeroed, so each press is counted once.
  h.suspends += h.keys.suspendRequests;
  h.keys.suspendRequests = 0;
  return takeReadyKeys(h.keys, out, capacity);
}

void waitUntil(std::int64_t deadline) {
  auto& h = sim::instance;
  sim::arrive(h);
  // Input already waiting ends the wait without moving the clock.
  if (!h.arrived.empty() || !h.keys.ready.empty()) return;
  std::int64_t target = std::min(deadline, escapeDeadline(h.keys));
  // The hook can only delay the wake. Input and test actions are applied afterwards and still cut
  // it short: due at 10 ms and delayed to 14, with input at 12, the wait ends at 12.
  if (target != noDeadline && h.onWake) target = std::max(target, h.onWake(h, target));
  if (!h.script.empty()) target = std::min(target, h.script.front().at);
  if (h.nextAction) target = std::min(target, h.nextAction());
  if (target == noDeadline || target > h.timeLimit)
    throw std::runtime_error("the simulated program waits with nothing left to happen");
  // A deadline already past does not turn the clock back.
  h.now = std::max(h.now, target);
  sim::arrive(h);
}

void present(const ScreenFrame& frame, const ScreenDamage& damage) {
  auto& h = sim::instance;
  ScreenFrame& d = h.display;
  // Only damaged cells are copied, so a change the program failed to mark stays invisible in the
  // display, as rowText() will show.
  applyDamage(frame, damage, d.cells);
  d.columns = frame.columns;
  d.cursorVisible = frame.cursorVisible;
  d.cursorRow = frame.cursorRow;
  d.cursorColumn = frame.cursorColumn;
  d.currentColor = frame.currentColor;
  ++h.presents;
  if (h.onPresent) h.onPresent(h);
}

void toneQueued(std::int64_t runStart, std::int64_t beginStep, std::uint16_t steps,
                std::uint16_t divisor) {
  sim::ToneRecord r;
  r.start = runStart + stepOffsetNanos(beginStep);
  r.divisor = divisor;
  r.steps = steps;
  r.queuedAt = sim::instance.now;
  // hearTone() also advances the heard run, so it must be called once per tone, in order.
  const HeardTone heard = hearTone(sim::instance.heard, r.start, steps, divisor);
  r.heardFollows = heard.follows;
  r.heardStart = heard.start;
  r.heardHoldSteps = heard.holdSteps;
  sim::instance.tones.push_back(r);
}

void toneSilence() {
  sim::instance.silences.push_back(sim::instance.now);
  hearSilence(sim::instance.heard);
}

}  // namespace host
