// The cost of the sound: rendering one device buffer (480 frames, 10 ms at 48 kHz) for a high
// pitch, for the highest pitch still rendered, for a low one and for silence; and the delay
// from handing a tone over (host::toneQueued) to its first sample reaching the device, with
// the device awake and after a silence in which it closed.
//
// The delay is measured through SDL's disk driver writing into a FIFO (10 ms per buffer, as a
// device asks), or with SDL_AUDIODRIVER=pulseaudio through the sound server, whose pipe sink
// writes what it plays into a FIFO (audio_tap.h; ZELTRAN_BENCH_PIPE names it).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/sound/heard_runs.h"
#include "host/sound/speaker_probe.h"
#include "audio_tap.h"
#include "host/sound/tone_render.h"

namespace {

constexpr int rate = 48000;
constexpr int frames = 480;

// The share of one core that rendering takes in real time: time per buffer over 10 ms.
void reportShareOfACore(benchmark::State& state, std::chrono::steady_clock::time_point began) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double perBuffer = seconds / static_cast<double>(state.iterations());
  state.counters["core_%"] = 100.0 * perBuffer / (static_cast<double>(frames) / rate);
}

// Renders buffer after buffer of one endless run of a pitch, topping the queue up as
// playTone would.
void renderPitch(benchmark::State& state, std::uint16_t divisor) {
  auto r = std::make_unique<ToneRenderer>();
  initToneRenderer(*r, rate);
  std::vector<float> out(frames);
  queueTone(*r, false, 0, 66, divisor);
  std::int64_t queuedUntil = static_cast<std::int64_t>(stepsToSamples(*r, 66));
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (r->synth.outPosition + 4 * frames > queuedUntil) {
      queueTone(*r, true, 0, 66, divisor);
      queuedUntil += static_cast<std::int64_t>(stepsToSamples(*r, 66));
    }
    renderTones(*r, out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  reportShareOfACore(state, began);
}

void BM_RenderBuffer_5524Hz(benchmark::State& state) { renderPitch(state, 216); }
void BM_RenderBuffer_21307Hz(benchmark::State& state) { renderPitch(state, 56); }
void BM_RenderBuffer_50Hz(benchmark::State& state) { renderPitch(state, 23863); }

void BM_RenderBuffer_Silence(benchmark::State& state) {
  auto r = std::make_unique<ToneRenderer>();
  initToneRenderer(*r, rate);
  std::vector<float> out(frames);
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    renderTones(*r, out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  reportShareOfACore(state, began);
}

// A benchmark that could not measure what it is for: the program fails, saying why.
bool anyFailed = false;
void fail(benchmark::State& state, const char* why) {
  state.SkipWithError(why);
  anyFailed = true;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The device, written into a tap (audio_tap.h): SDL's disk driver into a FIFO, or the sound
// server's sink recorded with SDL_AUDIODRIVER=pulseaudio.
bench::AudioTap* openTap() {
  static bench::AudioTap* tap = [] {
    auto* t = new bench::AudioTap;
    return t->open() ? t : nullptr;
  }();
  return tap;
}

// The tap, with the game's speaker started on it.
bench::AudioTap* speakerTap() {
  bench::AudioTap* tap = openTap();
  if (!tap) return nullptr;
  static const bool started = [] {
    speaker::start();
    for (int i = 0; i < 500 && !speaker::deviceOpen(); ++i) sleepMs(10);
    // Past the speaker's cautious start (the whole join window for two periods of late wakes
    // from its first tone, heard_runs.h), as the game is past its title when the level screen
    // beeps.
    host::toneQueued(host::monotonicNanos(), 1, 2, 1193);
    sleepMs(static_cast<int>(2 * lateWakePeriodNanos / 1'000'000) + 100);
    return speaker::deviceOpen();
  }();
  return started && speaker::deviceOpen() ? tap : nullptr;
}

// Waits for the first sound at the tap from sample `from` on, and returns the time it arrived
// after `since` in seconds, or -1 when none came within a second.
double soundAfter(bench::AudioTap* tap, std::int64_t from, std::int64_t since) {
  std::pair<std::int64_t, std::int64_t> sound{-1, 0};
  for (int i = 0; i < 1000 && sound.first < 0; ++i) {
    sleepMs(1);
    sound = tap->firstSound(from);
  }
  return sound.first < 0 ? -1.0 : static_cast<double>(sound.second - since) / 1e9;
}

void reportDelays(benchmark::State& state, std::vector<double> delays) {
  if (delays.empty()) return;
  std::sort(delays.begin(), delays.end());
  state.counters["median_ms"] = 1000.0 * delays[delays.size() / 2];
  state.counters["max_ms"] = 1000.0 * delays.back();
}

// The reference: a plain SDL client at the game's buffer size (480 frames of mono float at 48
// kHz, the sound server's queue left as SDL asks for it), whose callback writes a square wave
// from the moment it is asked to. Awake: the device open and writing zeros; after a silence:
// the device opened when the tone is asked for. Run before the game's speaker starts, so that
// nothing the speaker sets (its queue at the server) reaches it.
struct PlainClient {
  std::atomic<bool> sounding{false};
  std::int64_t phase = 0;
};

void SDLCALL plainFill(void* userdata, Uint8* stream, int length) {
  auto& c = *static_cast<PlainClient*>(userdata);
  auto* out = reinterpret_cast<float*>(stream);
  const int n = length / static_cast<int>(sizeof(float));
  const bool on = c.sounding.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) out[i] = on ? ((c.phase++ / 24) % 2 ? 0.25f : -0.25f) : 0.0f;
}

SDL_AudioDeviceID openPlain(PlainClient& c) {
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = frames;
  want.callback = plainFill;
  want.userdata = &c;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (id != 0) SDL_PauseAudioDevice(id, 0);
  return id;
}

void plainOnset(benchmark::State& state, bool afterSilence) {
  bench::PlainServerQueue plainQueue;
  bench::AudioTap* tap = openTap();
  if (!tap || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    fail(state, "no audio device opened");
    return;
  }
  PlainClient c;
  SDL_AudioDeviceID id = afterSilence ? 0 : openPlain(c);
  if (!afterSilence && id == 0) {
    fail(state, "no audio device opened");
    return;
  }
  sleepMs(300);
  std::vector<double> delays;
  for (auto _ : state) {
    const std::int64_t from = tap->size();
    const std::int64_t asked = host::monotonicNanos();
    c.sounding.store(true, std::memory_order_release);
    if (afterSilence) id = openPlain(c);
    const double delay = soundAfter(tap, from, asked);
    if (delay < 0) {
      fail(state, "the tone never sounded");
      break;
    }
    state.SetIterationTime(delay);
    delays.push_back(delay);
    sleepMs(60);
    c.sounding.store(false, std::memory_order_release);
    if (afterSilence) {
      SDL_CloseAudioDevice(id);
      id = 0;
    }
    sleepMs(240);
  }
  if (id != 0) SDL_CloseAudioDevice(id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  reportDelays(state, delays);
}

void BM_Reference_PlainClientOnset_Awake(benchmark::State& state) { plainOnset(state, false); }
void BM_Reference_PlainClientOnset_AfterSilence(benchmark::State& state) {
  plainOnset(state, true);
}

// From host::toneQueued (as playTone calls it, the tone to begin one player step later) to
// the tone's first sample reaching the device: the time the chunk holding it arrived at the
// tap, plus its place in the chunk. With the device awake (a tone sounded a moment before) or
// after a silence long enough for the device to have closed. Reported as the manual time of
// each iteration.
void onsetLatency(benchmark::State& state, bool afterSilence) {
  bench::AudioTap* tap = speakerTap();
  if (!tap) {
    fail(state, "no audio device opened");
    return;
  }
  std::vector<double> delays;
  for (auto _ : state) {
    if (afterSilence) {
      for (int i = 0; i < 500 && speaker::deviceAwake(); ++i) sleepMs(10);
      if (speaker::deviceAwake()) {
        fail(state, "the device did not close in a silence");
        break;
      }
      sleepMs(300);  // well after the close, as the next tone of the game comes
    } else {
      // A short tone wakes the device; the measured one comes 200 ms after it.
      host::toneQueued(host::monotonicNanos(), 1, 2, 1193);
      sleepMs(200);
    }
    const std::int64_t from = tap->size();
    const std::int64_t queued = host::monotonicNanos();
    host::toneQueued(queued, 1, 33, 1193);
    const double delay = soundAfter(tap, from, queued);
    if (delay < 0) {
      fail(state, "the tone never sounded");
      break;
    }
    state.SetIterationTime(delay);
    delays.push_back(delay);
    sleepMs(100);  // let it end
  }
  reportDelays(state, delays);
}

void BM_ToneQueuedToDevice_Awake(benchmark::State& state) { onsetLatency(state, false); }
void BM_ToneQueuedToDevice_AfterSilence(benchmark::State& state) { onsetLatency(state, true); }

}  // namespace

BENCHMARK(BM_RenderBuffer_5524Hz);
BENCHMARK(BM_RenderBuffer_21307Hz);
BENCHMARK(BM_RenderBuffer_50Hz);
BENCHMARK(BM_RenderBuffer_Silence);
BENCHMARK(BM_Reference_PlainClientOnset_Awake)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_PlainClientOnset_AfterSilence)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneQueuedToDevice_Awake)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneQueuedToDevice_AfterSilence)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  speaker::stop();
  if (anyFailed) std::fprintf(stderr, "audio_bench: a measurement failed (its error is above)\n");
  return anyFailed ? 1 : 0;
}
