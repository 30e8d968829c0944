#pragma once
// The process environment the speaker's sound libraries read, prepared before any of their
// threads (or any thread that might set a variable) starts, and undone once none is left.
//
// A variable added to the environment can move `environ` to a larger array and free the old
// one while another thread's getenv walks it; so the variables are added here, on the
// program's main thread, while no other thread runs, and removed there after the speaker's
// threads have ended. Nothing here touches SDL.
//
// - PIPEWIRE_DEBUG=0 unless the user has set a level: PipeWire's client library (SDL's own
//   backend, or ALSA's plugin for it) logs warnings to standard error otherwise.
// - PULSE_LATENCY_MSEC, the queue at a sound server, made unless the user has chosen one: the
//   speaker then replaces its value at each open (server_queue.h), in place.
// - PULSE_RUNTIME_PATH and PULSE_COOKIE into a private directory under TMPDIR, where
//   PulseAudio's client library (SDL's driver for it, or ALSA's plugin) would otherwise write
//   into the home: its runtime directory in ~/.config/pulse when XDG_RUNTIME_DIR is not set,
//   and ~/.config/pulse/cookie when it finds no cookie to authenticate with. Only where neither
//   is there already (so that no server of the user's can be using them), and nothing the user
//   has set.
#include <string>

struct SoundEnvironment {
  bool prepared = false;
  bool madeQueueVariable = false;  // PULSE_LATENCY_MSEC: the speaker's to choose
  bool setDebugLevel = false;      // PIPEWIRE_DEBUG
  bool setRuntimePath = false;     // PULSE_RUNTIME_PATH, to privatePlace/runtime
  bool setCookie = false;          // PULSE_COOKIE, to privatePlace/cookie
  std::string privatePlace;        // the private directory (made, mode 0700), or empty
};

// Sets what is described above. Main thread, no other thread running.
SoundEnvironment prepareSoundEnvironment();

// Removes the private directory and the variables `e` set; `e` is left unprepared. Main
// thread, no thread of the sound system left.
void releaseSoundEnvironment(SoundEnvironment& e);

// After the speaker's stop: released now when its threads have ended, else (a thread that
// could not be waited for may still be connecting) when the process ends; `e` is left
// unprepared either way.
void releaseSoundEnvironmentAfterStop(SoundEnvironment& e, bool threadsEnded);
