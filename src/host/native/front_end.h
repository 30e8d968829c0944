#pragma once
// What every native host shares: the system clocks, the speaker (sound/speaker.h) and the end
// of the process (process_end.h) are the same whatever shows the game; the screen and the
// keyboard are the front end's. A front end hands its three calls over as a plain table when
// it opens, and the seam's screen and key calls go to it from then on.
#include <cstddef>
#include <cstdint>

#include "host/keys/pc_key.h"
#include "host/screen/screen.h"

struct FrontEnd {
  std::size_t (*readKeys)(PcKey* out, std::size_t capacity);
  void (*waitUntil)(std::int64_t deadline);
  void (*present)(const ScreenFrame& frame, const ScreenDamage& damage);
};

namespace native {

// The front end that serves the screen and the keyboard from now on; nullptr: none (keys are
// never read, presents go nowhere, waits only sleep).
void useFrontEnd(const FrontEnd* frontEnd);

// Sleeps until a monotonic deadline, with nothing else to wait for.
void sleepUntil(std::int64_t deadline);

}  // namespace native
