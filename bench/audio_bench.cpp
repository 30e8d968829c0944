// The cost of the sound: rendering one device buffer (480 frames, 10 ms at 48 kHz) for a high
// pitch, for the highest pitch still rendered, for a low one and for silence; and the delay
// from handing a tone over (host::toneQueued) to its first sample reaching the device.
//
// The delay is measured through SDL's disk driver writing to /dev/null (10 ms per buffer, as
// a device asks), unless SDL_AUDIODRIVER is set: then through that driver.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/real/audio.h"
#include "host/tone_render.h"

namespace {

constexpr int rate = 48000;
constexpr int frames = 480;

// The share of one core that rendering takes in real time: time per buffer over 10 ms.
void reportShareOfACore(benchmark::State& state, std::chrono::steady_clock::time_point began) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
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

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// From host::toneQueued to the first sample of the tone: when the callback rendered it, and
// when it reaches the device (one buffer later, plus its place in the buffer). Reported as the
// manual time of each iteration: the delay to the device.
void BM_ToneQueuedToDevice(benchmark::State& state) {
  if (!getenv("SDL_AUDIODRIVER")) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
  }
  audio::start();
  for (int i = 0; i < 500 && !audio::deviceOpen(); ++i) sleepMs(10);
  if (!audio::deviceOpen()) {
    audio::stop();
    state.SkipWithError("no audio device opened");
    return;
  }
  sleepMs(50);
  double rendered = 0, reached = 0;
  int n = 0;
  for (auto _ : state) {
    const std::uint64_t before = audio::lastOnset().count;
    const std::int64_t queued = host::monotonicNanos();
    host::toneQueued(queued, 1, 33, 1000, 1193);
    audio::Onset o = audio::lastOnset();
    for (int i = 0; i < 1000 && o.count == before; ++i) {
      sleepMs(1);
      o = audio::lastOnset();
    }
    if (o.count == before) {
      state.SkipWithError("the tone never sounded");
      break;
    }
    const double render = static_cast<double>(o.callbackNanos - queued) / 1e9;
    const double device = render + static_cast<double>(o.bufferFrames + o.frame) / o.sampleRate;
    state.SetIterationTime(device);
    rendered += render;
    reached += device;
    ++n;
    sleepMs(80);  // let it end, and some silence pass
  }
  audio::stop();
  if (n > 0) {
    state.counters["rendered_after_ms"] = 1000.0 * rendered / n;
    state.counters["at_device_after_ms"] = 1000.0 * reached / n;
  }
}

}  // namespace

BENCHMARK(BM_RenderBuffer_5524Hz);
BENCHMARK(BM_RenderBuffer_21307Hz);
BENCHMARK(BM_RenderBuffer_50Hz);
BENCHMARK(BM_RenderBuffer_Silence);
BENCHMARK(BM_ToneQueuedToDevice)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
