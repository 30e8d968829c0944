// Placeholder real host until the terminal side lands.
#include <time.h>

#include "console/text_screen.h"
#include "host/host.h"
#include "host/real/real_host.h"

namespace realhost {
bool open(std::string&) { return true; }
void close() {}
}  // namespace realhost

namespace host {
std::int64_t monotonicNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
// Counts from local midnight, not from the epoch: 01:02:03 gives 3723 s, so 3723000000000 plus the
// fraction. It falls back at midnight and follows clock changes, so intervals need
// monotonicNanos().
std::int64_t timeOfDayNanos() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000000000LL + ts.tv_nsec;
}
std::size_t readInput(std::uint8_t*, std::size_t) { return 0; }
void waitUntil(std::int64_t) {}
// Draws nothing, yet clears the damage so that changes already presented are not reported again.
void present(TextScreen& screen) { clearDamage(screen); }
void suspend() {}
}  // namespace host
