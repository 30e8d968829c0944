// Breaks in runs of tones on a busy machine: 100 lamp sweeps (18 tones of 66 steps each, laid
// end to end), played through the real host's playTone and waits, as the turn result plays
// them, into the audio device, while every core is kept busy by stress-ng (when it is
// installed; --no-load leaves the machine as it is; --sweeps=N plays N sweeps; --as-user takes
// away the right to raise priorities first). What reaches the device is recorded
// (audio_tap.h: SDL's disk driver into a FIFO, or with SDL_AUDIODRIVER=pulseaudio the sound
// server's sink) and each sweep is looked at: one stretch of sound of exactly its length, at
// full level throughout. A break is a sweep heard as more than one stretch, a dip in level
// inside it, or a length that is not its own. Also reported: how late the game's thread woke
// for its tones, and how many of those wakes were later than the join window.
#include <linux/capability.h>
#include <signal.h>
#include <sys/syscall.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "audio_tap.h"
#include "console/console.h"
#include "console/game_clock.h"
#include "console/tone_output.h"
#include "host/sound/heard_runs.h"
#include "host/host.h"
#include "host/sound/speaker_probe.h"
#include "../tests/support/soundings.h"
#include "../tests/support/tone_reference.h"

extern char** environ;

namespace {

constexpr int tonesPerSweep = 18;
constexpr int rate = bench::AudioTap::rate;

pid_t startLoad() {
  const std::string cpus = std::to_string(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  const char* argv[] = {"stress-ng", "--cpu", cpus.c_str(), "--quiet", nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "stress-ng", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
      0)
    return -1;
  return pid;
}

void stopLoad(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Millisecond windows inside a stretch (away from its fades) whose peak is below full level.
int dips(const std::vector<float>& y, const Sounding& s) {
  int n = 0;
  bool inDip = false;
  for (std::int64_t i = s.first + 100; i + 48 < s.end - 100; i += 24) {
    float peak = 0;
    for (std::int64_t k = i; k < i + 48; ++k)
      peak = std::max(peak, std::abs(y[static_cast<std::size_t>(k)]));
    const bool low = peak < 0.2f;
    if (low && !inDip) ++n;
    inDip = low;
  }
  return n;
}

// The reference, under the same load before the game's speaker starts: a plain SDL client at
// the game's buffer size (480 frames, the server's queue left as SDL asks for it) playing one
// continuous square wave for a while. Its dips are the ones the device path itself makes.
void SDLCALL plainSquare(void* userdata, Uint8* stream, int length) {
  auto& n = *static_cast<std::int64_t*>(userdata);
  auto* out = reinterpret_cast<float*>(stream);
  for (int i = 0; i < length / static_cast<int>(sizeof(float)); ++i)
    out[i] = (n++ / 24) % 2 ? 0.25f : -0.25f;
}

// The dips in seconds of the plain client's sound; -1 when it could not play.
int plainClientDips(bench::AudioTap& tap, int seconds) {
  bench::PlainServerQueue plainQueue;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
  std::int64_t n = 0;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 480;
  want.callback = plainSquare;
  want.userdata = &n;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return -1;
  }
  const std::int64_t from = tap.size();
  SDL_PauseAudioDevice(id, 0);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  SDL_CloseAudioDevice(id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<float> all = tap.copy();
  const std::vector<float> y(all.begin() + from, all.end());
  int total = 0;
  for (const Sounding& s : soundings(y)) total += dips(y, s);
  return total + std::max(0, static_cast<int>(soundings(y).size()) - 1);
}

// --as-user: this thread, and every thread it starts from now on (the reference client's, the
// speaker's, SDL's), can no longer raise its priority, as for a desktop user without
// RealtimeKit; the tap's reader, started before, keeps its own.
bool dropPriorityRight() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  data[0].effective &= ~(1u << CAP_SYS_NICE);
  data[0].permitted &= ~(1u << CAP_SYS_NICE);
  data[0].inheritable &= ~(1u << CAP_SYS_NICE);
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool load = true;
  bool asUser = false;
  int sweeps = 100;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-load") == 0) load = false;
    if (std::strcmp(argv[i], "--as-user") == 0) asUser = true;
    if (std::strncmp(argv[i], "--sweeps=", 9) == 0) sweeps = std::max(1, std::atoi(argv[i] + 9));
  }
  bench::AudioTap tap;
  if (!tap.open()) {
    std::printf("sweep_bench: no tap for the audio device\n");
    return 1;
  }
  if (asUser && !dropPriorityRight()) {
    std::printf("sweep_bench: could not give up the right to raise priorities\n");
    return 1;
  }
  const pid_t loadPid = load ? startLoad() : -1;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  constexpr int referenceSeconds = 20;
  const int referenceDips = plainClientDips(tap, referenceSeconds);
  speaker::start();
  for (int i = 0; i < 500 && !speaker::deviceOpen(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!speaker::deviceOpen()) {
    std::printf("sweep_bench: no audio device opened\n");
    stopLoad(loadPid);
    tap.close();
    return 1;
  }

  Console io;
  std::vector<double> lateness;  // ms after the moment each call could go on
  HeardRuns heard;               // as the device decides what is heard end to end
  int heardBreaks = 0;
  int holds = 0;
  std::int64_t heldSteps = 0;
  std::vector<std::int64_t> heardSteps;  // each sweep's, with the steps its tones were held on
  for (int s = 0; s < sweeps; ++s) {
    std::int64_t sweepSteps = 0;
    for (int k = 0; k < tonesPerSweep; ++k) {
      const int rung = k < 9 ? k : 17 - k;
      std::int64_t freeAt = -1;
      const ToneOutput& t = io.tones;
      if (t.playing && t.count > 0) {
        const QueuedTone& last = t.queue[static_cast<std::size_t>(t.count - 1)];
        freeAt = t.runStart + stepOffsetNanos(last.beginStep + last.steps - 1);
      }
      playTone(io, static_cast<std::int16_t>(50 * rung + 50), 2.0f);
      if (freeAt >= 0 && k > 0)
        lateness.push_back(static_cast<double>(host::monotonicNanos() - freeAt) / 1e6);
      const QueuedTone& queued = t.queue[static_cast<std::size_t>(t.count - 1)];
      const HeardTone h = hearTone(heard, t.runStart + stepOffsetNanos(queued.beginStep),
                                   queued.steps, queued.divisor);
      if (!h.follows && k > 0) ++heardBreaks;
      heldSteps += h.holdSteps;
      if (h.holdSteps > 0) ++holds;
      sweepSteps += h.holdSteps + queued.steps;
      waitSeconds(io, 0.002f);
    }
    heardSteps.push_back(sweepSteps);
    // The sweep's end, then a pause as between two turns.
    host::waitUntil(host::monotonicNanos() + stepOffsetNanos(2 * 66) + 300'000'000);
  }
  silenceTones(io.tones);
  // Long enough for the device to close, so that its last open is counted in its pace.
  for (int i = 0; i < 100 && speaker::deviceAwake(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const speaker::Pace pace = speaker::pace();
  stopLoad(loadPid);
  speaker::stop();
  tap.close();

  const std::vector<float> y = tap.copy();
  const std::vector<Sounding> found = soundings(y);
  int breaks = 0, wrongLength = 0, dipCount = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Sounding& s = found[i];
    dipCount += dips(y, s);
    // Each sweep's own length, held-on steps included, once the stretches are one per sweep.
    const double expected =
        stepSamples(found.size() == heardSteps.size() ? heardSteps[i] : tonesPerSweep * 66, rate);
    if (std::abs(static_cast<double>(s.end - s.first) - expected) > 2.0) ++wrongLength;
  }
  breaks = std::max(0, static_cast<int>(found.size()) - sweeps) + dipCount;
  std::sort(lateness.begin(), lateness.end());
  const auto at = [&](double p) {
    return lateness.empty()
               ? 0.0
               : lateness[std::min(
                     lateness.size() - 1,
                     static_cast<std::size_t>(p * static_cast<double>(lateness.size())))];
  };
  const long overWindow = std::count_if(lateness.begin(), lateness.end(),
                                        [](double ms) { return ms * 1e6 >= toneJoinWindowNanos; });
  const long overStep = std::count_if(lateness.begin(), lateness.end(),
                                      [](double ms) { return ms * 1e6 >= stepOffsetNanos(1); });
  std::printf("%d sweeps (%d tone boundaries) through %s%s\n", sweeps, sweeps * (tonesPerSweep - 1),
              getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "?",
              loadPid > 0 ? ", every core busy (stress-ng)" : ", no added load");
  std::printf(
      "  stretches of sound: %zu (expected %d); stretches not of a sweep's length: %d; dips: %d\n",
      found.size(), sweeps, wrongLength, dipCount);
  std::printf(
      "  breaks: %d, of which %d where one wake came later than the join window; %d tones held on"
      " (%lld steps in all) so that the heard run kept up with the game's\n",
      breaks, heardBreaks, holds, static_cast<long long>(heldSteps));
  std::printf(
      "  game thread's wake after the moment a tone call could go on, ms: median %.2f  p99 %.2f  "
      "max %.2f;"
      " %ld of %zu later than the join window (%.0f ms), %ld later than one step (each of these a "
      "new run"
      " of the player)\n",
      at(0.5), at(0.99), at(1.0), overWindow, lateness.size(), toneJoinWindowNanos / 1e6, overStep);
  std::printf(
      "  the device's stream: %llu callbacks more than a buffer and 10 ms after the one before"
      " (the longest gap %.1f ms); %llu opens ran dry at the server, %.1f ms in all\n",
      static_cast<unsigned long long>(pace.lateCallbacks), pace.longestGapMs,
      static_cast<unsigned long long>(pace.dryOpens), pace.dryMs);
  std::printf(
      "  reference, same run and load: a plain SDL client playing one tone for %d s: %d breaks and "
      "dips\n",
      referenceSeconds, referenceDips);
  if (referenceDips < 0) {
    std::printf("sweep_bench: the reference client could not play\n");
    return 1;
  }
  return 0;
}
