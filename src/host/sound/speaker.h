#pragma once
// The audio device of the native host: SDL's audio on a thread of its own (sdl_speaker.cpp, in
// the SDL module), which the program opens in the background (speaker_loader.cpp).
namespace speaker {

// Opens the device in the background, so that the first frame of the screen is not delayed.
// Without a device the game runs silent, with the same pacing.
void start();

// Silences and closes the device.
void stop();

// After stop: why the program had no speaker at all (its SDL module could not be opened), in
// one line; nullptr when it had one, device or none. The program's only (speaker_loader.cpp).
const char* unavailable();

}  // namespace speaker
