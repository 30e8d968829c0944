#pragma once
// The time of day as the PC reports it: seconds since local midnight in single precision,
// advancing once per clock tick of 65536 / 1,193,182 s, and the waits paced by it.
#include <cstdint>

struct Console;

// The tick count since local midnight at a time of day, and the time of day at which a tick
// begins (both in nanoseconds since midnight).
std::int64_t tickAt(std::int64_t timeOfDayNanos);
std::int64_t tickStart(std::int64_t tick);

// The clock value for a time of day: the tick's time to the hundredth, in single precision.
float clockValueAt(std::int64_t timeOfDayNanos);

float secondsSinceMidnight();

// The monotonic moment of the first tick after the current one at which the clock reads more
// than `value` (or at least `value`, with orEqual); the coming midnight, when the clock starts
// again from 0, if no tick of the day does. A wait on such a reading sleeps until then.
std::int64_t clockPassesAt(float value, bool orEqual);

// Waits until the clock reaches its start reading plus d (single-precision end time),
// running checkEvents meanwhile.
void waitSeconds(Console& io, float d);

// Waits n seconds counted in ticks (18·n + n/5 rounded), or until a key goes down.
void pauseSeconds(Console& io, std::int32_t n);
