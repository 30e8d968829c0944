// The speaker through SDL2's audio subsystem.
//
// A thread of its own opens the device, keeps it and closes it, so that a slow audio server
// never holds up the screen and the game never waits for sound. The game's thread hands each
// tone over through a small lock-free ring; the device's callback takes them and renders the
// schedule a fixed lead behind real time (two buffers and one player step), so that a tone
// queued now is always known before its first sample is due. Tones of one run are laid end to
// end in samples; only a run's start is placed by the clock. Before the device is open, and
// when none opens, tones are dropped and the game goes on at the same pace, silent.
//
// Nothing reaches the terminal: SDL's log goes nowhere, the ALSA library gets an error handler
// that prints nothing, PipeWire's log level is 0, and SDL installs no signal handlers. The threads block every signal, so
// that signals go to the game's thread as before.
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "host/host.h"
#include "host/real/audio.h"
#include "host/tone_render.h"

namespace {

constexpr int wantedRate = 48000;
constexpr int wantedFrames = 480;  // 10 ms
constexpr std::int64_t nanosPerSecond = 1000000000;

struct ToneEvent {
  bool silence = false;
  std::int64_t runStart = 0;
  std::int64_t beginStep = 0;
  std::uint16_t steps = 0;
  std::uint16_t divisor = 0;
  std::int64_t at = 0;  // for a silence: when it was asked for
};

// Single producer (the game's thread), single consumer (the callback).
struct EventRing {
  static constexpr std::uint32_t capacity = 256;
  std::array<ToneEvent, capacity> slots{};
  std::atomic<std::uint32_t> head{0};  // next to read
  std::atomic<std::uint32_t> tail{0};  // next to write

  bool push(const ToneEvent& e) {
    const std::uint32_t t = tail.load(std::memory_order_relaxed);
    if (t - head.load(std::memory_order_acquire) == capacity) return false;
    slots[t % capacity] = e;
    tail.store(t + 1, std::memory_order_release);
    return true;
  }
  bool pop(ToneEvent& e) {
    const std::uint32_t h = head.load(std::memory_order_relaxed);
    if (h == tail.load(std::memory_order_acquire)) return false;
    e = slots[h % capacity];
    head.store(h + 1, std::memory_order_release);
    return true;
  }
};

struct Device {
  // The owner thread and its orders, under `mutex`.
  std::thread owner;
  std::mutex mutex;
  std::condition_variable changed;
  bool stopRequested = false;
  bool ownerDone = false;

  std::atomic<bool> ready{false};     // open and playing: the game may hand tones over
  std::atomic<bool> fadeNow{false};   // stopping: fade out at once, whatever the clock says
  std::atomic<bool> quiet{true};      // the callback's output is zeros from here on
  std::atomic<std::uint64_t> callbacks{0};
  EventRing events;

  // The callback's own.
  ToneRenderer renderer;
  int rate = wantedRate;
  int bufferFrames = wantedFrames;
  std::int64_t leadNanos = 0;
  std::int64_t lastRunStart = INT64_MIN;
  std::int64_t lastEndStep = 0;
  bool fadeDone = false;
  std::int64_t zerosBefore = 1 << 20;  // zero samples since the last sound

  // The last onset, published with a sequence count (odd while being written).
  std::atomic<std::uint64_t> onsetSequence{0};
  std::atomic<std::uint64_t> onsetCount{0};
  std::atomic<std::int64_t> onsetNanos{0};
  std::atomic<int> onsetFrame{0};
};

std::shared_ptr<Device> current;  // the game's thread's handle; the owner keeps its own

void quietSdlLog(void*, int, SDL_LogPriority, const char*) {}
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library prints its errors to standard error unless given a handler. Loading it
// here (it is the same library SDL loads later) lets the handler be in place before SDL
// touches it. The handle is kept open for the life of the process.
void silenceAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!library) return;
  auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(quietAlsa);
}

// A monotonic time as a sample position, given that `base` stands for `baseTime`.
std::int64_t sampleAt(const Device& d, std::int64_t base, std::int64_t baseTime, std::int64_t t) {
  const __int128 offset = static_cast<__int128>(t - baseTime) * d.rate;
  __int128 samples = offset / nanosPerSecond;
  if (offset % nanosPerSecond < 0) --samples;  // floor
  return base + static_cast<std::int64_t>(samples);
}

void publishOnset(Device& d, std::int64_t callbackNanos, int frame) {
  d.onsetSequence.fetch_add(1, std::memory_order_acq_rel);
  d.onsetNanos.store(callbackNanos, std::memory_order_relaxed);
  d.onsetFrame.store(frame, std::memory_order_relaxed);
  d.onsetCount.fetch_add(1, std::memory_order_relaxed);
  d.onsetSequence.fetch_add(1, std::memory_order_release);
}

void SDLCALL fill(void* userdata, Uint8* stream, int length) {
  Device& d = *static_cast<Device*>(userdata);
  ToneRenderer& r = d.renderer;
  float* out = reinterpret_cast<float*>(stream);
  const int frames = length / static_cast<int>(sizeof(float));
  const std::int64_t now = host::monotonicNanos();
  // This buffer's first sample stands for the moment one lead ago.
  const std::int64_t base = r.outPosition;
  const std::int64_t baseTime = now - d.leadNanos;

  ToneEvent e;
  while (d.events.pop(e)) {
    if (e.silence) {
      cutTones(r, sampleAt(d, base, baseTime, e.at));
      d.lastRunStart = INT64_MIN;
      continue;
    }
    const bool follows = e.runStart == d.lastRunStart && e.beginStep == d.lastEndStep;
    const std::int64_t start = e.runStart + stepOffsetNanos(e.beginStep);
    queueTone(r, follows, sampleAt(d, base, baseTime, start), e.steps, e.divisor);
    d.lastRunStart = e.runStart;
    d.lastEndStep = e.beginStep + e.steps;
  }
  if (d.fadeNow.load(std::memory_order_acquire) && !d.fadeDone) {
    cutTones(r, r.frontier);
    d.fadeDone = true;
  }

  renderTones(r, out, frames);

  bool onset = false;
  for (int i = 0; i < frames; ++i) {
    if (out[i] == 0.0f) {
      ++d.zerosBefore;
      continue;
    }
    if (!onset && d.zerosBefore >= r.fadeFrames) {
      publishOnset(d, now, i);
      onset = true;
    }
    d.zerosBefore = 0;
  }
  d.quiet.store(toneRendererQuiet(r), std::memory_order_release);
  d.callbacks.fetch_add(1, std::memory_order_release);
}

bool stopRequested(Device& d) {
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.stopRequested;
}

// Waits, a short while at most, for a condition the callback brings about.
template <typename Condition>
void awaitCallback(std::chrono::milliseconds limit, Condition done) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void ownDevice(std::shared_ptr<Device> keep) {
  Device& d = *keep;
  SDL_LogSetOutputFunction(quietSdlLog, nullptr);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "ZELTRAN");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ZELTRAN");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Speaker");
  silenceAlsa();

  SDL_AudioDeviceID id = 0;
  if (!stopRequested(d) && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = wantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = wantedFrames;
    want.callback = fill;
    want.userdata = &d;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device uses, so the callback always
    // gets mono 48 kHz float buffers of 480 frames.
    if (!stopRequested(d)) id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id != 0) {
      d.rate = have.freq;
      d.bufferFrames = have.samples;
      initToneRenderer(d.renderer, d.rate);
      d.leadNanos = 2 * static_cast<std::int64_t>(d.bufferFrames) * nanosPerSecond / d.rate + stepOffsetNanos(1);
      SDL_PauseAudioDevice(id, 0);
      d.ready.store(true, std::memory_order_release);
    }
  }

  if (id == 0) {
    // No device: let SDL go now (its ALSA side takes a tenth of a second to wind down), so
    // that the end of the program does not wait for it.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // the window may still use SDL
  }
  {
    std::unique_lock<std::mutex> lock(d.mutex);
    d.changed.wait(lock, [&] { return d.stopRequested; });
  }
  d.ready.store(false, std::memory_order_release);

  if (id != 0) {
    // Fade out whatever sounds, and let the device play the fade and a little silence before
    // it closes, so that the speaker does not click.
    d.fadeNow.store(true, std::memory_order_release);
    const std::uint64_t seen = d.callbacks.load(std::memory_order_acquire);
    if (!d.quiet.load(std::memory_order_acquire)) {
      awaitCallback(std::chrono::milliseconds(100), [&] {
        return d.callbacks.load(std::memory_order_acquire) > seen + 1 && d.quiet.load(std::memory_order_acquire);
      });
      const std::uint64_t faded = d.callbacks.load(std::memory_order_acquire);
      awaitCallback(std::chrono::milliseconds(60),
                    [&] { return d.callbacks.load(std::memory_order_acquire) >= faded + 3; });
    }
    SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // the window may still use SDL
  }

  std::lock_guard<std::mutex> lock(d.mutex);
  d.ownerDone = true;
  d.changed.notify_all();
}

void hand(const ToneEvent& e) {
  Device* d = current.get();
  if (!d || !d->ready.load(std::memory_order_acquire)) return;
  d->events.push(e);  // full (the callback has stalled): the tone is not heard
}

}  // namespace

namespace audio {

void start() {
  if (current) return;
  // PipeWire's client library (SDL's own backend, or ALSA's plugin for it) logs warnings to
  // standard error unless told otherwise. Set here, while no other thread runs, and only if
  // the user has not asked for a level.
  setenv("PIPEWIRE_DEBUG", "0", 0);
  auto d = std::make_shared<Device>();
  // The owner thread, and the device's thread that SDL starts from it, take no signals but
  // the fatal ones: a fault in them must still reach the handler that restores the terminal
  // (the kernel kills without calling it when such a signal is blocked).
  sigset_t all, previous;
  sigfillset(&all);
  for (int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, fatal);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    d->owner = std::thread(ownDevice, d);
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return;  // no thread, no sound
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  current = std::move(d);
}

void stop() {
  if (!current) return;
  std::shared_ptr<Device> d = std::move(current);
  current.reset();
  bool done;
  {
    std::unique_lock<std::mutex> lock(d->mutex);
    d->stopRequested = true;
    d->changed.notify_all();
    // Opening can hang in a broken audio server; the program does not wait for it long.
    done = d->changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return d->ownerDone; });
  }
  if (done) {
    d->owner.join();
  } else {
    d->owner.detach();  // it holds its own reference and closes what it opened
  }
}

bool deviceOpen() { return current && current->ready.load(std::memory_order_acquire); }

Onset lastOnset() {
  Onset o;
  if (!current) return o;
  const Device& d = *current;
  for (;;) {
    const std::uint64_t before = d.onsetSequence.load(std::memory_order_acquire);
    if (before % 2 != 0) {
      std::this_thread::yield();
      continue;
    }
    o.count = d.onsetCount.load(std::memory_order_acquire);
    o.callbackNanos = d.onsetNanos.load(std::memory_order_acquire);
    o.frame = d.onsetFrame.load(std::memory_order_acquire);
    if (d.onsetSequence.load(std::memory_order_relaxed) == before) break;  // not rewritten meanwhile
  }
  if (d.ready.load(std::memory_order_acquire)) {  // set once the device is open
    o.bufferFrames = d.bufferFrames;
    o.sampleRate = d.rate;
  }
  return o;
}

}  // namespace audio

namespace host {

void toneQueued(std::int64_t runStart, std::int64_t beginStep, std::uint16_t steps, std::int16_t,
                std::uint16_t divisor) {
  ToneEvent e;
  e.runStart = runStart;
  e.beginStep = beginStep;
  e.steps = steps;
  e.divisor = divisor;
  hand(e);
}

void toneSilence() {
  ToneEvent e;
  e.silence = true;
  e.at = monotonicNanos();
  hand(e);
}

}  // namespace host
