#pragma once
// The audio device of the native host: SDL's audio on a thread of its own (sdl_speaker.cpp).
namespace speaker {

// Opens the device in the background, so that the first frame of the screen is not delayed.
// Without a device the game runs silent, with the same pacing.
void start();

// Silences and closes the device.
void stop();

}  // namespace speaker
