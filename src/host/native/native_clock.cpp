// The seam's clocks on a native system: the program's and the SDL module's own (sdl_module.h).
#include <time.h>

#include "host/host.h"

namespace host {

std::int64_t monotonicNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

std::int64_t timeOfDayNanos() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace host
