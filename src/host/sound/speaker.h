#pragma once
// The audio device of the native host: SDL's audio on a thread of its own (sdl_speaker.cpp, in
// the SDL module), which the program opens in the background (speaker_loader.cpp).
#include <string>

namespace speaker {

// Opens the device in the background, so that the first frame of the screen is not delayed.
// Without a device the game runs silent, with the same pacing. On the main thread: it
// prepares the sound libraries' environment (sound_environment.h), and stop undoes it.
void start();

// Silences and closes the device.
void stop();

// After stop: why the program had no speaker at all (its SDL module could not be opened), in
// one line; nullptr when it had one, device or none. The program's only (speaker_loader.cpp).
const char* unavailable();

// The SDL module's speaker only (sdl_speaker.cpp), for a program that has prepared the
// environment itself: start in it (false: no thread, no sound), and stop. false from stop:
// the speaker's thread could not be waited for (a sound server that hangs a connection), and
// may still read the environment until the process ends.
bool startInEnvironment(const std::string& privatePlace, bool chooseQueue);
bool stopInEnvironment();

}  // namespace speaker
