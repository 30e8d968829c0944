#pragma once
// What tests and benchmarks ask of the native speaker (speaker.h); the game never does.
#include "host/native/sdl_module.h"
#include "host/sound/speaker.h"

namespace speaker {

// A device was found and opened: tones handed over now are heard.
bool deviceOpen();

// The device is open and fed. After a quarter second in which nothing sounded it is closed (no
// thread of the sound system wakes meanwhile) and opened again for the next tone.
bool deviceAwake();

// How the device's stream kept its pace, over every open so far: callbacks that came more than
// a buffer and 10 ms after the one before, the longest gap between two, and the opens in which
// the stream fell 2 ms or more behind the clock for good (it ran dry at the sound server: the
// device's thread, or the server's, came too late to refill the queue), and by how much.
using Pace = SpeakerPace;
Pace pace();

}  // namespace speaker
