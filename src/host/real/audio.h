#pragma once
// The audio device of the real host.
namespace audio {

// Opens the device in the background, so that the first frame of the screen is not delayed.
// Without a device the game runs silent, with the same pacing.
void start();

// Silences and closes the device.
void stop();

}  // namespace audio
