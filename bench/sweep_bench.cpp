// Breaks in runs of tones on a busy machine: 100 lamp sweeps (18 tones of 66 steps each, laid
// end to end), played through the real host's playTone and waits, as the turn result plays
// them, into the audio device, while every core is kept busy by stress-ng (when it is
// installed; --no-load leaves the machine as it is; --sweeps=N plays N sweeps; --as-user takes
// away the right to raise priorities first). What reaches the device is recorded
// (audio_tap.h: SDL's disk driver into a FIFO, or with SDL_AUDIODRIVER=pulseaudio the sound
// server's sink) and each sweep is looked at: one stretch of sound of exactly its length, at
// full level throughout. Each stretch is given to the sweep begun last before it reached the
// tap. A break is a stretch more than one in a sweep, a dip in level inside it, or a sweep not
// heard; a sweep heard whole but at a length not its own is counted apart. Also reported: how
// late the game's thread woke for its tones, and how many of those wakes were later than the
// join window; and, for the game's breaks and the reference's alike, how many came where the
// sink's writes reached the tap late (the server's sink thread, or the machine, not the
// client's stream), with the tap's reader's priority and its largest read, which show whether
// the reader itself kept up.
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

// Where a stretch's level dips: the first sample of each run of millisecond windows inside it
// (away from its fades) whose peak is below full level.
std::vector<std::int64_t> dipsAt(const std::vector<float>& y, const Sounding& s) {
  std::vector<std::int64_t> at;
  bool inDip = false;
  for (std::int64_t i = s.first + 100; i + 48 < s.end - 100; i += 24) {
    float peak = 0;
    for (std::int64_t k = i; k < i + 48; ++k)
      peak = std::max(peak, std::abs(y[static_cast<std::size_t>(k)]));
    const bool low = peak < 0.2f;
    if (low && !inDip) at.push_back(i);
    inDip = low;
  }
  return at;
}

// Where stretches heard as one run break: each dip's start, and the end of each stretch that
// another follows.
std::vector<std::int64_t> breaksIn(const std::vector<float>& y,
                                   const std::vector<Sounding>& stretches) {
  std::vector<std::int64_t> at;
  for (std::size_t k = 0; k < stretches.size(); ++k) {
    const std::vector<std::int64_t> dips = dipsAt(y, stretches[k]);
    at.insert(at.end(), dips.begin(), dips.end());
    if (k + 1 < stretches.size()) at.push_back(stretches[k].end);
  }
  return at;
}

using Arrivals = std::vector<std::pair<std::int64_t, std::int64_t>>;  // (first sample, time)

// When the chunk holding sample i reached the tap.
std::int64_t arrivalOf(const Arrivals& a, std::int64_t i) {
  auto it = std::upper_bound(a.begin(), a.end(), i,
                             [](std::int64_t v, const auto& c) { return v < c.first; });
  return it == a.begin() ? a.front().second : std::prev(it)->second;
}

// How late each chunk reached the tap behind the sink's own pace: the sink writes on the
// system clock, so on time a chunk's arrival less its position's time stays put; a chunk
// later than the least of that over the two seconds before it was written (or read) late.
// After a pause of a tenth of a second in the chunks (a sink suspended while nothing played,
// as PipeWire's is) the pace starts afresh.
std::vector<std::int64_t> lateChunks(const Arrivals& a) {
  std::vector<std::int64_t> offset(a.size()), late(a.size());
  for (std::size_t k = 0; k < a.size(); ++k)
    offset[k] = a[k].second - a[k].first * 1'000'000'000 / rate;
  std::size_t from = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (k > 0 && a[k].second - a[k - 1].second > 100'000'000) from = k;
    while (a[k].second - a[from].second > 2'000'000'000) ++from;
    const std::int64_t least = *std::min_element(offset.begin() + static_cast<long>(from),
                                                 offset.begin() + static_cast<long>(k) + 1);
    late[k] = offset[k] - least;
  }
  return late;
}

// Of the breaks at these samples, how many had a chunk reaching the tap 3 ms or more behind
// the sink's pace within 50 ms of them (the sink's thread or the tap's reader late, not the
// client's stream).
int breaksWithSinkLate(const Arrivals& a, const std::vector<std::int64_t>& late,
                       const std::vector<std::int64_t>& at) {
  int n = 0;
  for (std::int64_t i : at) {
    const auto from = std::lower_bound(a.begin(), a.end(), i - rate / 20,
                                       [](const auto& c, std::int64_t v) { return c.first < v; });
    for (std::size_t k = static_cast<std::size_t>(from - a.begin()); k < a.size(); ++k) {
      if (a[k].first > i + rate / 20) break;
      if (late[k] >= 3'000'000) {
        ++n;
        break;
      }
    }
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

// The plain client's breaks and dips in seconds of its sound, and where each is (the first
// sample of a dip, the end of a stretch before a gap); breaks -1 when it could not play.
struct ReferenceBreaks {
  int breaks = -1;
  std::vector<std::int64_t> at;
};

ReferenceBreaks plainClientBreaks(bench::AudioTap& tap, int seconds) {
  bench::PlainServerQueue plainQueue;
  ReferenceBreaks result;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return result;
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
    return result;
  }
  const std::int64_t from = tap.size();
  SDL_PauseAudioDevice(id, 0);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  SDL_CloseAudioDevice(id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<float> all = tap.copy();
  const std::vector<float> y(all.begin() + from, all.end());
  for (std::int64_t i : breaksIn(y, soundings(y))) result.at.push_back(from + i);
  result.breaks = static_cast<int>(result.at.size());
  return result;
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
  const ReferenceBreaks reference = plainClientBreaks(tap, referenceSeconds);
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
  std::vector<std::int64_t> sweepStart;  // when each sweep's first tone was asked for
  for (int s = 0; s < sweeps; ++s) {
    std::int64_t sweepSteps = 0;
    sweepStart.push_back(host::monotonicNanos());
    for (int k = 0; k < tonesPerSweep; ++k) {
      const int rung = k < 9 ? k : 17 - k;
      // Only a call that has to wait wakes for its tone: the moment it may go on is the
      // player's own rule's.
      std::int64_t freeAt = -1;
      const ToneOutput& t = io.tones;
      advanceTones(io.tones, host::monotonicNanos());
      const bool waits = toneCallMustWait(t, host::monotonicNanos(), &freeAt);
      playTone(io, static_cast<std::int16_t>(50 * rung + 50), 2.0f);
      if (waits && k > 0)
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
  const Arrivals arrivals = tap.copyArrivals();
  const std::vector<std::int64_t> late = lateChunks(arrivals);
  const std::vector<Sounding> found = soundings(y);
  // Each stretch belongs to the sweep begun last before it reached the tap; a sweep heard as one
  // stretch is checked against its own length, held-on steps included.
  std::vector<std::vector<std::size_t>> ofSweep(static_cast<std::size_t>(sweeps));
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::int64_t arrived = arrivalOf(arrivals, found[i].first);
    const auto next = std::upper_bound(sweepStart.begin(), sweepStart.end(), arrived);
    if (next == sweepStart.begin()) continue;  // before the sweeps: the reference's
    ofSweep[static_cast<std::size_t>(next - sweepStart.begin() - 1)].push_back(i);
  }
  int extraStretches = 0, wrongLength = 0, dipCount = 0, unheard = 0, sweepStretches = 0;
  double mostOff = 0;  // samples, of the sweeps heard whole
  std::vector<std::int64_t> breakAt;  // where each break is heard: a dip's start, a gap's
  for (std::size_t s = 0; s < ofSweep.size(); ++s) {
    const std::vector<std::size_t>& parts = ofSweep[s];
    sweepStretches += static_cast<int>(parts.size());
    if (parts.empty()) ++unheard;
    std::vector<Sounding> stretches;
    for (std::size_t i : parts) stretches.push_back(found[i]);
    const std::vector<std::int64_t> at = breaksIn(y, stretches);
    const int extra = std::max(0, static_cast<int>(parts.size()) - 1);
    extraStretches += extra;
    dipCount += static_cast<int>(at.size()) - extra;
    breakAt.insert(breakAt.end(), at.begin(), at.end());
    if (parts.size() == 1) {
      const Sounding& st = found[parts[0]];
      const double expected = stepSamples(static_cast<double>(heardSteps[s]), rate);
      const double off = std::abs(static_cast<double>(st.end - st.first) - expected);
      mostOff = std::max(mostOff, off);
      if (off > 2.0) ++wrongLength;
    }
  }
  const int breaks = extraStretches + dipCount + unheard;
  const int sinkLateBreaks = breaksWithSinkLate(arrivals, late, breakAt);
  const int referenceSinkLate = breaksWithSinkLate(arrivals, late, reference.at);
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
      "  stretches of sound in the sweeps: %d (expected %d); sweeps heard as one stretch not of "
      "their own length: %d (the most off by %.0f samples); sweeps unheard: %d; dips: %d\n",
      sweepStretches, sweeps, wrongLength, mostOff, unheard, dipCount);
  std::printf(
      "  breaks: %d, of which %d where one wake came later than the join window; %d tones held on"
      " (%lld steps in all) so that the heard run kept up with the game's\n",
      breaks, heardBreaks, holds, static_cast<long long>(heldSteps));
  std::printf(
      "  game thread's wake after the moment a tone call could go on, ms: median %.2f  p99 %.2f  "
      "max %.2f;"
      " %ld of %zu later than the join window (%.0f ms), %ld later than one step (a break only"
      " where no tone was queued behind the sounding one)\n",
      at(0.5), at(0.99), at(1.0), overWindow, lateness.size(), toneJoinWindowNanos / 1e6, overStep);
  std::printf(
      "  the device's stream: %llu callbacks more than a buffer and 10 ms after the one before"
      " (the longest gap %.1f ms); %llu opens ran dry at the server, %.1f ms in all\n",
      static_cast<unsigned long long>(pace.lateCallbacks), pace.longestGapMs,
      static_cast<unsigned long long>(pace.dryOpens), pace.dryMs);
  std::printf(
      "  reference, same run and load: a plain SDL client playing one tone for %d s: %d breaks and "
      "dips\n",
      referenceSeconds, reference.breaks);
  std::printf(
      "  where the breaks arose: the sink's writes (or the tap's reads) 3 ms or more behind the "
      "sink's pace within 50 ms of it at %d of the game's %d and %d of the reference's %d; the "
      "tap's reader %s, its largest read %zu of %zu bytes (a full read would mean the FIFO had "
      "filled)\n",
      sinkLateBreaks, static_cast<int>(breakAt.size()), referenceSinkLate, std::max(0, reference.breaks),
      tap.readerRealtime.load() ? "real-time (SCHED_FIFO 20)" : "at normal priority (refused)",
      tap.largestRead.load(), bench::AudioTap::readSize);
  if (reference.breaks < 0) {
    std::printf("sweep_bench: the reference client could not play\n");
    return 1;
  }
  return 0;
}
