// The seam on a native system: the system's clocks, and the screen and key calls handed to the
// front end in use. The speaker's calls are the sound device's (sound/sdl_speaker.cpp).
#include <time.h>

#include "host/host.h"
#include "host/native/front_end.h"

namespace {

const FrontEnd* current = nullptr;

}  // namespace

namespace native {

void useFrontEnd(const FrontEnd* frontEnd) { current = frontEnd; }

void sleepUntil(std::int64_t deadline) {
  if (deadline == host::noDeadline) return;
  const std::int64_t now = host::monotonicNanos();
  if (deadline <= now) return;
  const timespec ts{static_cast<time_t>((deadline - now) / 1000000000),
                    static_cast<long>((deadline - now) % 1000000000)};
  nanosleep(&ts, nullptr);
}

}  // namespace native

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

std::size_t readKeys(PcKey* out, std::size_t capacity) {
  return current ? current->readKeys(out, capacity) : 0;
}

void waitUntil(std::int64_t deadline) {
  if (current) {
    current->waitUntil(deadline);
  } else {
    native::sleepUntil(deadline);
  }
}

void present(const ScreenFrame& frame, const ScreenDamage& damage) {
  if (current) current->present(frame, damage);
}

}  // namespace host
