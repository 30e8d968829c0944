#pragma once
// The simulated host for tests: virtual time that moves only while the game sleeps, terminal
// bytes typed at virtual times (decoded into keys as a terminal's, the escape delay passing in
// virtual time), a log of the tones, and the display as the game left it.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/screen/screen.h"
#include "host/sound/heard_runs.h"
#include "host/keys/terminal_keys.h"

namespace sim {

inline constexpr std::int64_t ms = 1000000;
inline constexpr std::int64_t seconds = 1000000000;

// A time of day in nanoseconds since midnight.
constexpr std::int64_t clockTime(int h, int m, double s) {
  return (static_cast<std::int64_t>(h) * 3600 + m * 60) * seconds +
         static_cast<std::int64_t>(s * 1e9);
}

struct ToneRecord {
  std::int64_t start = 0;     // virtual monotonic time at which the tone begins
  std::uint16_t divisor = 0;  // what the PC timer is given (the game's frequency, divided into it)
  std::uint16_t steps = 0;
  std::int64_t queuedAt = 0;  // when playTone queued it
  // As the listener hears it (heard_runs.h): end to end with the tone before, and from when.
  bool heardFollows = false;
  std::int64_t heardStart = 0;
  std::uint16_t heardHoldSteps = 0;  // the tone before held on by this many steps
};

struct InputChunk {
  std::int64_t at = 0;  // virtual time at which the bytes arrive
  std::string bytes;    // one read's worth
};

struct SimHost {
  std::int64_t now = 0;                // virtual monotonic time, ns
  std::int64_t timeOfDayAtStart = 0;   // time of day at now == 0, ns since midnight
  std::deque<InputChunk> script;       // input still to arrive, in time order
  std::deque<std::string> arrived;     // input that has arrived and not been read
  TerminalKeys keys;                   // the arrived input decoded
  std::vector<ToneRecord> tones;       // every tone queued, in order
  std::vector<std::int64_t> silences;  // times at which the speaker was cut off
  HeardRuns heard;                     // for the tone log's heard placement
  ScreenFrame display;                 // what the display shows (its own copy of the cells)
  int presents = 0;
  int suspends = 0;                             // Ctrl+Z presses
  std::int64_t timeLimit = 4 * 3600 * seconds;  // a run that sleeps past this is stuck
  std::function<void(SimHost&)> onPresent;      // called after each screen update
  std::function<void(SimHost&)> onRead;         // called before each read of the input
  // When a wait that is due to end at a moment (not by input) really ends: a late wake-up.
  // Unset, or returning the moment itself: on time.
  std::function<std::int64_t(SimHost&, std::int64_t due)> onWake;
  // The next moment at which a test acts on the program (as input arriving would, it ends a
  // wait); unset or noDeadline-like INT64_MAX: none.
  std::function<std::int64_t()> nextAction;
};

SimHost& host();

// A fresh host at the given time of day, with nothing typed.
void reset(std::int64_t timeOfDay);

// Bytes arriving at a virtual time (one read each; a later call with the same time arrives
// after the earlier one).
void typeAt(std::int64_t at, std::string bytes);

// Bytes arriving now, before the game's next read.
void typeNow(std::string bytes);

// The display's row as text (code page 437 codes as bytes), columns from..to.
std::string rowText(int row, int from = 1, int to = 0);

// The time of day now, ns since midnight.
std::int64_t timeOfDay();

}  // namespace sim
