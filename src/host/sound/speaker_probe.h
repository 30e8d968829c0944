#pragma once
// What tests and benchmarks ask of the native speaker (speaker.h); the game never does.
#include "host/sound/speaker.h"

namespace speaker {

// A device was found and opened: tones handed over now are heard.
bool deviceOpen();

// The device is open and fed. After a quarter second in which nothing sounded it is closed (no
// thread of the sound system wakes meanwhile) and opened again for the next tone.
bool deviceAwake();

}  // namespace speaker
