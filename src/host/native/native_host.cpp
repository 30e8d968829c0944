// The seam on a native system: the screen and key calls handed to the front end in use. The
// clocks are native_clock.cpp's; the speaker's calls go to the SDL module (sdl_loader.cpp).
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
