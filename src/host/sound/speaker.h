#pragma once
// The audio device of the real host.
namespace speaker {

// Opens the device in the background, so that the first frame of the screen is not delayed.
// Without a device the game runs silent, with the same pacing.
void start();

// Silences and closes the device.
void stop();

// For tests and measurements.

// A device was found and opened: tones handed over now are heard.
bool deviceOpen();

// The device is open and fed. After a quarter second in which nothing sounded it is closed (no
// thread of the sound system wakes meanwhile) and opened again for the next tone.
bool deviceAwake();

}  // namespace speaker
