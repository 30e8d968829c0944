// The speaker through SDL2's audio subsystem: the last stage of the pipeline (sound.h).
//
// A thread of its own opens the device, keeps it and closes it, so that a slow audio server
// never holds up the screen and the game never waits for sound. The game's thread hands each
// tone over through a small lock-free ring, already placed as the listener is to hear it
// (heard_runs.h: end to end with the tone before, or a run of its own at a moment of the
// clock); the device's callback takes them and renders the schedule a lead behind real time.
// The lead covers how late the game's thread has lately been in handing a joining tone over
// (LateWakes, at most the join window), one buffer, a fade and the synthesis' look-ahead, so
// that a tone joining the one before is known before that one's end is rendered. Only a run's
// start is placed by the clock; the tones of a run are laid end to end in samples.
//
// The device's thread asks for real-time priority where the system allows it (directly, or
// through SDL and RealtimeKit). A sound server is asked to keep one buffer queued, as a plain
// client asks; an open in which the stream ran dry there (that thread, or the server's, too late
// to refill it) makes the next opens ask for more (server_queue.h). The queue rides over the
// device thread's lateness, the lead over the game's.
//
// After a quarter of a second in which nothing sounded the device is closed, so that no
// thread of the sound system wakes while the game is silent; the next tone opens it again (in
// a few milliseconds, within the lead) and starts where the clock puts it. Before the device
// is first open, and when none opens, tones are dropped and the game goes on at the same
// pace, silent.
//
// Nothing reaches the terminal: SDL's log goes nowhere, the ALSA library gets an error handler
// that prints nothing, PipeWire's log level is 0 (unless the user set one), and SDL installs
// no signal handlers. The threads block every signal but the fatal ones, so that signals go to
// the game's thread.
//
// Nor does anything reach the player's home: where PulseAudio's client library would write
// there, it is pointed at a private directory under TMPDIR instead, there only while the
// library connects.
//
// The environment for all this (PipeWire's log level, the server's queue, the private
// directory) is prepared before any thread of the sound system starts and undone after the
// last has ended (sound_environment.h): by the program's main thread before it starts the
// thread that loads this module, or by start() below on the window's main thread.
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/native/process_end.h"
#include "host/sound/server_queue.h"
#include "host/sound/sound.h"
#include "host/sound/sound_environment.h"
#include "host/sound/speaker.h"
#include "host/sound/speaker_probe.h"

namespace {

constexpr int wantedRate = 48000;
constexpr int wantedFrames = 480;  // 10 ms
constexpr std::int64_t nanosPerSecond = 1000000000;
constexpr std::int64_t leadMarginNanos = 1'000'000;  // for callbacks that come in a burst
// Silence after which the device closes: longer than any silence inside the game's patterns of
// sound (53 ms between the beeps of a win), so that none of them reopens it.
constexpr std::int64_t idleCloseNanos = 250'000'000;
// Callbacks in a block over which the stream's pace is judged: how far it has fallen behind
// (the least of the block), and at an open's first block, how far it runs ahead.
constexpr int paceBlockCallbacks = 25;

struct ToneEvent {
  bool silence = false;
  bool follows = false;  // end to end with the tone before
  std::int64_t at = 0;   // a tone's heard start, or when a silence was asked for
  std::uint16_t steps = 0;
  std::uint16_t divisor = 0;
};

// Single producer (the game's thread), single consumer (the callback; the owner thread while
// no device is open).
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
  bool empty() const {
    return head.load(std::memory_order_acquire) == tail.load(std::memory_order_acquire);
  }
};

struct Device {
  // The owner thread and its orders, under `mutex`.
  std::thread owner;
  std::mutex mutex;
  std::condition_variable changed;
  bool stopRequested = false;
  bool wakeRequested = false;  // a tone came while the device was closed
  bool ownerDone = false;
  std::string privatePlace;  // the sound client's directory (see the top), or empty
  bool chooseQueue = false;  // the queue at a sound server is the speaker's to choose
  ServerQueue serverQueue;

  std::atomic<bool> ready{false};         // a device was opened: the game may hand tones over
  std::atomic<bool> awake{false};         // open now, the callback taking what is handed over
  std::atomic<bool> closing{false};       // about to close: the callback takes nothing more
  std::atomic<bool> fadeNow{false};       // stopping: fade out at once, whatever the clock says
  std::atomic<bool> quiet{true};          // the callback's output is zeros from here on
  std::atomic<std::int64_t> lastBusy{0};  // when the callback last found anything to play
  // The heard end of the last tone handed over, or when a silence was asked for (the game's
  // thread's): the device has nothing to play once the callback has rendered that far.
  std::atomic<std::int64_t> soundsUntil{0};
  std::atomic<std::uint64_t> callbacks{0};
  EventRing events;
  HeardRuns heard;      // the game's thread's
  LateWakes lateWakes;  // the game's thread's
  // How far behind the clock the callback renders for the game's late hand-overs (LateWakes).
  std::atomic<std::int64_t> joinAllowance{toneJoinWindowNanos};

  // The callback's own.
  ToneRenderer renderer;
  int rate = wantedRate;
  int bufferFrames = wantedFrames;
  std::int64_t fixedLeadNanos = 0;  // the lead but for the join allowance
  bool fadeDone = false;
  bool priorityAsked = false;
  std::int64_t bufferNanos = 0;
  bool settled = false;              // the stream has come to its own pace since it opened
  std::int64_t firstCallbackAt = 0;  // until then
  std::int64_t lastCallbackAt = 0;
  // How far a stream's samples ran ahead of the clock once its first burst was over (the most
  // over its first block of callbacks at its own pace; it varies from open to open by up to a
  // buffer) at the last opens that got so far, with the server's queue each had (queue -1: no
  // such open). Known, the most of them places a fresh stream's samples on the clock from its
  // first callback on: anchorTime stands for the stream's first sample.
  struct OpenAhead {
    std::int64_t nanos = 0;
    int queueMs = -1;
  };
  std::array<OpenAhead, 8> aheadOfOpens{};
  std::size_t aheadNext = 0;
  int queueMs = 0;  // asked of the server at this open (0: not the speaker's to choose)
  bool anchored = false;
  std::int64_t anchorTime = 0;
  std::int64_t aheadMeasured = 0;  // this open's, so far
  int aheadCallbacks = 0;
  // The stream's pace since it settled: samples taken against the clock. A stream that ran
  // dry at the server (its thread, or the server's, too late to refill the queue) is played
  // on from where it stopped, and so falls behind the clock by the gap; a callback merely
  // late catches up at the next. The least it was behind over a block of callbacks tells the
  // two apart.
  std::int64_t paceFromTime = 0;
  std::int64_t paceFromSample = 0;
  std::int64_t previousCallbackAt = 0;
  int blockCallbacks = 0;
  std::int64_t blockLeast = 0;
  std::int64_t behindNanos = 0;  // the least of the last whole block
  // For benchmarks (speaker_probe.h), over every open.
  std::atomic<std::uint64_t> lateCallbacks{0};   // more than a buffer and 10 ms after the last
  std::atomic<std::int64_t> longestGapNanos{0};  // between two callbacks, once settled
  std::atomic<std::uint64_t> dryOpens{0};        // opens that fell behind by 2 ms or more
  std::atomic<std::int64_t> dryNanos{0};         // by how much in all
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

// The device's thread, at its first callback: real-time scheduling where the system grants it
// (SDL itself asks only for the highest nice level, or for real time through RealtimeKit), so
// that no busy core delays it. Its children go back to normal scheduling.
void raisePriority(Device& d) {
  if (d.priorityAsked) return;
  d.priorityAsked = true;
  sched_param p{};
  p.sched_priority = std::min(10, sched_get_priority_max(SCHED_FIFO));
  sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &p);  // refused: stays as it is
}

// How far the stream has fallen behind the clock, at a settled callback about to render
// sample `base`.
void notePace(Device& d, std::int64_t now, std::int64_t base) {
  const std::int64_t played = (base - d.paceFromSample) * nanosPerSecond / d.rate;
  const std::int64_t behind = now - d.paceFromTime - played;
  d.blockLeast = d.blockCallbacks == 0 ? behind : std::min(d.blockLeast, behind);
  if (++d.blockCallbacks == paceBlockCallbacks) {
    d.behindNanos = std::max<std::int64_t>(0, d.blockLeast);
    d.blockCallbacks = 0;
  }
  const std::int64_t gap = now - d.previousCallbackAt;
  if (gap > d.bufferNanos + 10'000'000) d.lateCallbacks.fetch_add(1, std::memory_order_relaxed);
  if (gap > d.longestGapNanos.load(std::memory_order_relaxed))
    d.longestGapNanos.store(gap, std::memory_order_relaxed);
  d.previousCallbackAt = now;
}

// At a close: whether the stream fell behind for good (ran dry) while it was open.
bool notePaceAtClose(Device& d) {
  if (d.behindNanos < 2'000'000) return false;
  d.dryOpens.fetch_add(1, std::memory_order_relaxed);
  d.dryNanos.fetch_add(d.behindNanos, std::memory_order_relaxed);
  return true;
}

void SDLCALL fill(void* userdata, Uint8* stream, int length) {
  Device& d = *static_cast<Device*>(userdata);
  raisePriority(d);
  ToneRenderer& r = d.renderer;
  float* out = reinterpret_cast<float*>(stream);
  const int frames = length / static_cast<int>(sizeof(float));
  const std::int64_t now = host::monotonicNanos();
  // This buffer's first sample stands for the moment one lead ago.
  const std::int64_t base = r.synth.outPosition;
  const std::int64_t lead = d.fixedLeadNanos + d.joinAllowance.load(std::memory_order_relaxed);
  std::int64_t baseTime = now - lead;

  // A freshly opened stream is first filled in a burst (a sound server takes its whole queue
  // at once), which runs the samples ahead of the clock. A run placed by each callback's clock
  // meanwhile would be rendered ahead of its lead, too early for the tones that are to follow
  // it. So until a callback comes at the stream's own pace (or, whatever the stream does, four
  // buffers' time after its first), the samples stand for the moments they will stand for at
  // that pace: the stream's first sample for a lead and the most the last opens ran ahead
  // before its first callback. A run asked for from silence then starts where that puts it, at
  // once, and at the stream's first sample if that is later (a run heard later than the clock
  // has only more time for the tones that join it). Until an open has been measured, tones
  // wait for the pace.
  if (!d.settled) {
    if (d.firstCallbackAt == 0) {
      d.firstCallbackAt = now;
      if (d.aheadOfOpens[0].queueMs >= 0) {
        // A larger queue at the server than when it was measured runs that much further ahead.
        std::int64_t ahead = 0;
        for (const Device::OpenAhead& open : d.aheadOfOpens) {
          if (open.queueMs < 0) continue;
          ahead = std::max(ahead, open.nanos + std::max(0, d.queueMs - open.queueMs) *
                                                   std::int64_t{1'000'000});
        }
        d.anchored = true;
        d.anchorTime = now - lead - ahead;
      }
    } else {
      d.settled = now - d.lastCallbackAt >= d.bufferNanos / 2 ||
                  now - d.firstCallbackAt >= 4 * d.bufferNanos;
    }
    d.lastCallbackAt = now;
    if (d.settled) {
      d.paceFromTime = now;
      d.paceFromSample = base;
      d.previousCallbackAt = now;
      d.blockCallbacks = 0;
      d.behindNanos = 0;
      d.aheadMeasured = 0;
      d.aheadCallbacks = 0;
    }
  } else {
    notePace(d, now, base);
  }
  // How far this stream runs ahead, for the opens after it: its first block at its pace.
  if (d.settled && d.aheadCallbacks < paceBlockCallbacks) {
    const std::int64_t ahead = base * nanosPerSecond / d.rate - (now - d.firstCallbackAt);
    d.aheadMeasured = std::max({d.aheadMeasured, ahead, std::int64_t{0}});
    if (++d.aheadCallbacks == paceBlockCallbacks) {
      d.aheadOfOpens[d.aheadNext] = {d.aheadMeasured, d.queueMs};
      d.aheadNext = (d.aheadNext + 1) % d.aheadOfOpens.size();
    }
  }
  if (!d.settled && d.anchored) baseTime = d.anchorTime + base * nanosPerSecond / d.rate;

  ToneEvent e;
  while ((d.settled || d.anchored) && !d.closing.load(std::memory_order_acquire) &&
         d.events.pop(e)) {
    const std::int64_t at = sampleAt(d, base, baseTime, e.at);
    if (e.silence) {
      cutTones(r, at);
    } else {
      queueTone(r, e.follows, at, e.steps, e.divisor);
    }
  }
  if (d.fadeNow.load(std::memory_order_acquire) && !d.fadeDone) {
    cutTones(r, r.synth.frontier);
    d.fadeDone = true;
  }

  renderTones(r, out, frames);

  const bool quiet = toneRendererQuiet(r);
  if (!quiet) d.lastBusy.store(now, std::memory_order_release);
  d.quiet.store(quiet, std::memory_order_release);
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

// Opens the device and starts the callback on a fresh renderer; 0 when none opens.
SDL_AudioDeviceID openDevice(Device& d) {
  SDL_AudioSpec want{};
  want.freq = wantedRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = wantedFrames;
  want.callback = fill;
  want.userdata = &d;
  SDL_AudioSpec have{};
  if (d.chooseQueue) {
    // Other threads may read the environment now (the game's, SDL's). The variable exists
    // already (prepareSoundEnvironment made it), and glibc's setenv of an existing variable
    // only stores the new string's pointer in that variable's slot: `environ` is not moved,
    // and the old string is never freed. A reader meanwhile sees the old value or the new.
    d.queueMs = serverQueueForOpen(d.serverQueue, host::monotonicNanos());
    setenv("PULSE_LATENCY_MSEC", std::to_string(d.queueMs).c_str(), 1);
  }
  // No changes allowed: SDL converts to whatever the device uses, so the callback always
  // gets mono 48 kHz float buffers of 480 frames.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return 0;
  d.rate = have.freq;
  d.bufferFrames = have.samples;
  initToneRenderer(d.renderer, d.rate);
  d.bufferNanos = static_cast<std::int64_t>(d.bufferFrames) * nanosPerSecond / d.rate;
  d.settled = false;
  d.firstCallbackAt = 0;
  d.lastCallbackAt = 0;
  d.anchored = false;
  const std::int64_t lookaheadNanos =
      static_cast<std::int64_t>(toneLookahead) * nanosPerSecond / d.rate;
  d.fixedLeadNanos = d.bufferNanos + static_cast<std::int64_t>(toneFadeSeconds * 1e9) +
                     lookaheadNanos + leadMarginNanos;
  d.fadeDone = false;
  d.priorityAsked = false;
  d.quiet.store(true, std::memory_order_release);
  d.lastBusy.store(host::monotonicNanos(), std::memory_order_release);
  d.closing.store(false, std::memory_order_release);
  d.awake.store(true, std::memory_order_seq_cst);
  SDL_PauseAudioDevice(id, 0);
  return id;
}

// Closes the device if nothing has sounded for a while and nothing waits to be played.
// Returns true when it closed.
bool closeIfIdle(Device& d, SDL_AudioDeviceID id) {
  if (!d.quiet.load(std::memory_order_acquire)) return false;
  if (host::monotonicNanos() - d.lastBusy.load(std::memory_order_acquire) < idleCloseNanos)
    return false;
  SDL_LockAudioDevice(id);  // the callback is not running meanwhile
  // Marked closed before the ring is looked at, and the game's thread looks at the mark after
  // handing a tone over: one of the two sees the other, so no tone is left unplayed.
  d.awake.store(false, std::memory_order_seq_cst);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!d.events.empty() || !toneRendererQuiet(d.renderer)) {
    d.awake.store(true, std::memory_order_seq_cst);
    SDL_UnlockAudioDevice(id);
    return false;
  }
  d.closing.store(true, std::memory_order_release);
  noteOpenEnded(d.serverQueue, notePaceAtClose(d), host::monotonicNanos());
  SDL_UnlockAudioDevice(id);
  SDL_CloseAudioDevice(id);  // it plays out nothing but zeros: no click
  return true;
}

// No device opened again: what was handed over meanwhile is not heard.
void dropEvents(Device& d) {
  ToneEvent e;
  while (d.events.pop(e)) {
  }
}

// The sound client's private directory exists only while the client may connect (as SDL's
// audio starts, and as a device opens): made before, removed after, so that an end that skips
// the speaker's stop (a crash, SIGKILL) leaves nothing behind unless it comes just then. A
// directory of that name made meanwhile by another user is refused, and there is no sound.
bool makePlace(const std::string& place) {
  if (place.empty() || mkdir(place.c_str(), 0700) == 0) return true;
  struct stat st;
  return errno == EEXIST && lstat(place.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

void clearPlace(const std::string& place) {
  std::error_code error;
  if (!place.empty()) std::filesystem::remove_all(place, error);
}

void ownDevice(std::shared_ptr<Device> keep) {
  Device& d = *keep;
  SDL_LogSetOutputFunction(quietSdlLog, nullptr);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "ZELTRAN");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ZELTRAN");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Speaker");
  // SDL's device thread real-time, through RealtimeKit where the system has it, rather than
  // only at its highest nice level.
  SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
  silenceAlsa();

  SDL_AudioDeviceID id = 0;
  if (!stopRequested(d) && makePlace(d.privatePlace) && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
      !stopRequested(d))
    id = openDevice(d);
  clearPlace(d.privatePlace);
  if (id != 0) d.ready.store(true, std::memory_order_release);

  if (id == 0) {
    // No device: let SDL go now (its ALSA side takes a tenth of a second to wind down), so
    // that the end of the program does not wait for it.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // the window may still use SDL
    std::unique_lock<std::mutex> lock(d.mutex);
    d.changed.wait(lock, [&] { return d.stopRequested; });
  } else {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(d.mutex);
        if (id != 0) {
          // Until the silence would be long enough to close in: after the callback last had
          // something to play, and after it will have rendered the last tone handed over (one
          // handed over meanwhile only moves that on, and is seen at the wake; a silence asked
          // for tells at once).
          const std::int64_t rendered = d.soundsUntil.load(std::memory_order_acquire) +
                                        d.fixedLeadNanos +
                                        d.joinAllowance.load(std::memory_order_relaxed);
          const std::int64_t left =
              std::max(d.lastBusy.load(std::memory_order_acquire), rendered) + idleCloseNanos -
              host::monotonicNanos();
          d.changed.wait_for(lock,
                             std::chrono::nanoseconds(std::max<std::int64_t>(left, 5'000'000)),
                             [&] { return d.stopRequested || d.wakeRequested; });
        } else {
          d.changed.wait(lock, [&] { return d.stopRequested || d.wakeRequested; });
        }
        if (d.stopRequested) break;
        d.wakeRequested = false;
      }
      if (id == 0) {
        id = makePlace(d.privatePlace) ? openDevice(d) : 0;
        clearPlace(d.privatePlace);
        if (id == 0) dropEvents(d);
      } else if (closeIfIdle(d, id)) {
        id = 0;
        // A tone handed over while it closed found the device marked closed and asked for a wake.
      }
    }
  }
  d.ready.store(false, std::memory_order_release);

  if (id != 0) {
    // Fade out whatever sounds, and let the device play the fade and a little silence before
    // it closes, so that the speaker does not click.
    d.fadeNow.store(true, std::memory_order_release);
    const std::uint64_t seen = d.callbacks.load(std::memory_order_acquire);
    if (!d.quiet.load(std::memory_order_acquire)) {
      awaitCallback(std::chrono::milliseconds(100), [&] {
        return d.callbacks.load(std::memory_order_acquire) > seen + 1 &&
               d.quiet.load(std::memory_order_acquire);
      });
      const std::uint64_t faded = d.callbacks.load(std::memory_order_acquire);
      awaitCallback(std::chrono::milliseconds(60),
                    [&] { return d.callbacks.load(std::memory_order_acquire) >= faded + 3; });
    }
    SDL_CloseAudioDevice(id);
  }
  d.awake.store(false, std::memory_order_release);
  if (SDL_WasInit(SDL_INIT_AUDIO)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // the window may still use SDL
  }

  std::lock_guard<std::mutex> lock(d.mutex);
  d.ownerDone = true;
  d.changed.notify_all();
}

void tellOwner(Device& d) {
  std::lock_guard<std::mutex> lock(d.mutex);
  d.wakeRequested = true;
  d.changed.notify_all();
}

void hand(Device& d, const ToneEvent& e) {
  if (!d.events.push(e)) return;  // full (the callback has stalled): the tone is not heard
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!d.awake.load(std::memory_order_seq_cst)) tellOwner(d);
}

Device* readyDevice() {
  Device* d = current.get();
  return d && d->ready.load(std::memory_order_acquire) ? d : nullptr;
}

// The environment start() prepared itself (the window's speaker); unprepared otherwise.
SoundEnvironment ownEnvironment;

}  // namespace

namespace speaker {

bool startInEnvironment(const std::string& privatePlace, bool chooseQueue) {
  if (current) return true;
  auto d = std::make_shared<Device>();
  d->privatePlace = privatePlace;
  d->chooseQueue = chooseQueue;
  // The owner thread, and the device's thread that SDL starts from it, take no signals but
  // the fatal ones: a fault in them must still reach the handler that restores the terminal
  // (the kernel kills without calling it when such a signal is blocked).
  sigset_t all, previous;
  sigfillset(&all);
  for (int fatal : fatalSignals) sigdelset(&all, fatal);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    d->owner = std::thread(ownDevice, d);
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return false;  // no thread, no sound
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  current = std::move(d);
  return true;
}

bool stopInEnvironment() {
  if (!current) return true;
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
  return done;
}

// The window's: its main thread starts the speaker before any other thread runs, so the
// environment is prepared here.
void start() {
  if (current) return;
  ownEnvironment = prepareSoundEnvironment();
  if (!startInEnvironment(ownEnvironment.privatePlace, ownEnvironment.madeQueueVariable))
    releaseSoundEnvironment(ownEnvironment);
}

void stop() {
  if (!current) return;
  releaseSoundEnvironmentAfterStop(ownEnvironment, stopInEnvironment());
}

bool deviceOpen() { return current && current->ready.load(std::memory_order_acquire); }

bool deviceAwake() { return current && current->awake.load(std::memory_order_acquire); }

Pace pace() {
  Pace p;
  if (!current) return p;
  const Device& d = *current;
  p.lateCallbacks = d.lateCallbacks.load(std::memory_order_relaxed);
  p.longestGapMs = static_cast<double>(d.longestGapNanos.load(std::memory_order_relaxed)) / 1e6;
  p.dryOpens = d.dryOpens.load(std::memory_order_relaxed);
  p.dryMs = static_cast<double>(d.dryNanos.load(std::memory_order_relaxed)) / 1e6;
  return p;
}

}  // namespace speaker

namespace host {

void toneQueued(std::int64_t runStart, std::int64_t beginStep, std::uint16_t steps,
                std::uint16_t divisor) {
  Device* d = readyDevice();
  if (!d) return;
  const std::int64_t now = monotonicNanos();
  const HeardTone heard = hearTone(d->heard, runStart + stepOffsetNanos(beginStep), steps, divisor);
  if (heard.follows)
    noteHandOver(d->lateWakes, now, heard.start - stepOffsetNanos(heard.holdSteps));
  d->joinAllowance.store(joinAllowance(d->lateWakes, now), std::memory_order_relaxed);
  if (heard.holdSteps > 0) {
    // The tone before, held on: the same pitch following it, so its wave goes on unbroken.
    ToneEvent hold;
    hold.follows = true;
    hold.at = heard.start - stepOffsetNanos(heard.holdSteps);
    hold.steps = heard.holdSteps;
    hold.divisor = heard.holdDivisor;
    hand(*d, hold);
  }
  ToneEvent e;
  e.follows = heard.follows;
  e.at = heard.start;
  e.steps = steps;
  e.divisor = divisor;
  d->soundsUntil.store(heard.start + stepOffsetNanos(steps), std::memory_order_release);
  hand(*d, e);
}

void toneSilence() {
  Device* d = readyDevice();
  if (!d) return;
  hearSilence(d->heard);
  ToneEvent e;
  e.silence = true;
  e.at = monotonicNanos();
  d->soundsUntil.store(e.at, std::memory_order_release);
  hand(*d, e);
  tellOwner(*d);  // the device may close sooner than it was waiting for
}

}  // namespace host
