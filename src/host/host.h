#pragma once
// The one seam between the game and the outside world. Each host defines these functions (the
// native program, whose front end is the terminal or the window; the browser; the simulated
// host used by tests), and the game is linked with exactly one of them. What crosses the seam
// is data: keys (keys/pc_key.h), the screen (screen/screen.h), tones as steps and divisors.
#include <cstddef>
#include <cstdint>

#include "host/keys/pc_key.h"
#include "host/program_exit.h"
#include "host/screen/screen.h"

// The speaker's timeline is counted in player steps of 2048 periods of the PC timer's
// 1,193,182 Hz clock (1.7164 ms).
inline constexpr std::int64_t pitClockHz = 1193182;
inline constexpr std::int64_t stepPeriods = 2048;

// Nanoseconds from a run's start to the beginning of one of its steps, rounded up. Wide
// arithmetic: a run can go on for hours.
constexpr std::int64_t stepOffsetNanos(std::int64_t step) {
  return static_cast<std::int64_t>(
      (static_cast<__int128>(step) * stepPeriods * 1000000000 + pitClockHz - 1) / pitClockHz);
}

namespace host {

// A steady clock that never jumps, in nanoseconds from an arbitrary origin.
std::int64_t monotonicNanos();

// The local time of day, in nanoseconds since local midnight (0 to 86400e9 - 1).
std::int64_t timeOfDayNanos();

// Keys that went down since the last call, oldest first, at most capacity; never blocks.
// Every key going down is reported exactly once, including keys that give nothing (code 0,
// scan 0), so that "a key went down" can be counted; terminal reports that are not keys
// are never reported. A request to suspend the program (Ctrl+Z on a terminal) is acted on
// inside the host and is not a key. Keys of a flood come marked (PcKey::flood); of a paste
// the terminal marks, only the PC's 15 first are reported, and any Esc in it.
std::size_t readKeys(PcKey* out, std::size_t capacity);

// Sleeps until the monotonic deadline (noDeadline: no limit), or until a key can be read.
// May return earlier; callers re-check what they wait for. The host does its own
// housekeeping meanwhile (blinking text, a resized terminal, an escape delay running out).
// A request to terminate the program (a signal) ends the wait by throwing ProgramExit.
inline constexpr std::int64_t noDeadline = INT64_MAX;
void waitUntil(std::int64_t deadline);

// Shows the frame, of which the cells in `damage` changed since the last call (all of them
// at the first call and whenever damage.whole says so), so that it is on the display when
// this returns. The display keeps its own copy of the cells.
void present(const ScreenFrame& frame, const ScreenDamage& damage);

// The speaker. Tones are placed on a timeline of player steps (2048 / 1,193,182 s) counted
// from runStart (a monotonicNanos() value); a run's tones follow each other without a gap.
// divisor is what the PC timer is given: the pitch heard is 1,193,182 / divisor Hz.
void toneQueued(std::int64_t runStart, std::int64_t beginStep, std::uint16_t steps,
                std::uint16_t divisor);
// Cuts off whatever sounds and drops what is queued.
void toneSilence();

}  // namespace host
