// The program's speaker: SDL's (sdl_speaker.cpp), in the SDL module (native/sdl_module.h),
// which a thread of its own opens after the first frame and then starts the speaker from, so
// that neither the screen nor the game's thread waits for the libraries to load. Until then,
// as until a device opens, tones are not heard and the game keeps its pace.
//
// The game's thread goes on meanwhile, reading the environment (the terminal library, the
// local time), so the sound libraries' variables are set before that thread starts, here on
// the main thread, and removed after the speaker has stopped (sound_environment.h).
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/native/process_end.h"
#include "host/native/sdl_module.h"
#include "host/sound/sound_environment.h"
#include "host/sound/speaker_probe.h"

namespace {

// While the speaker runs. Never destroyed unjoined: an exit without stop leaves it be.
std::thread* loader = nullptr;
std::atomic<const SdlModule*> started{nullptr};
std::string trouble;  // the loader's, read only once it has been joined
bool troubleKnown = false;
SoundEnvironment environment;  // the main thread's

void load() {
  std::string error;
  const SdlModule* module = native::openSdlModule(error);
  if (!module) {
    trouble = error;
    return;
  }
  // Read only: the main thread leaves `environment` alone until it has joined this thread.
  const SpeakerEnvironment given{environment.privatePlace.c_str(), environment.madeQueueVariable};
  module->speakerStart(&given);
  native::useSpeaker(module);
  started.store(module, std::memory_order_release);
}

}  // namespace

namespace speaker {

void start() {
  if (loader) return;
  troubleKnown = false;
  trouble.clear();
  environment = prepareSoundEnvironment();
  // The loader, the module's threads it starts and SDL's take no signals but the fatal ones
  // (see sdl_speaker.cpp).
  sigset_t all, previous;
  sigfillset(&all);
  for (int fatal : fatalSignals) sigdelset(&all, fatal);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    loader = new std::thread(load);
  } catch (...) {
    loader = nullptr;
    trouble = "cannot start the sound's thread";
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!loader) releaseSoundEnvironment(environment);
}

void stop() {
  if (!loader) return;
  loader->join();
  delete loader;
  loader = nullptr;
  troubleKnown = true;
  const SdlModule* module = started.exchange(nullptr, std::memory_order_acq_rel);
  bool ended = true;
  if (module) {
    native::useSpeaker(nullptr);
    ended = module->speakerStop();
  }
  releaseSoundEnvironmentAfterStop(environment, ended);
}

const char* unavailable() { return troubleKnown && !trouble.empty() ? trouble.c_str() : nullptr; }

bool deviceOpen() {
  const SdlModule* module = started.load(std::memory_order_acquire);
  return module && module->deviceOpen();
}

bool deviceAwake() {
  const SdlModule* module = started.load(std::memory_order_acquire);
  return module && module->deviceAwake();
}

Pace pace() {
  const SdlModule* module = started.load(std::memory_order_acquire);
  return module ? module->speakerPace() : Pace{};
}

}  // namespace speaker
