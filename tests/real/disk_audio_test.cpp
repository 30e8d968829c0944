// The audio device path of the real host, end to end, through SDL's disk driver: tones handed
// over as playTone hands them end up in a file with their pitches and lengths, the tones of a
// run without a gap, a cut-off tone cut off, and silence as zeros. Without a device nothing
// blocks. The device works in real time, so this test sleeps on the wall clock; its timing
// checks are loose, its sample counts exact.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/real/audio.h"

namespace {

constexpr int rate = 48000;

std::int64_t stepNs(std::int64_t s) { return (s * 2048 * 1000000000 + 1193182 - 1) / 1193182; }
double stepSamples(double steps) { return steps * 2048.0 * rate / 1193182.0; }
double pitchOf(int divisor) { return 1193182.0 / divisor; }

void sleepUntil(std::int64_t t) {
  const std::int64_t now = host::monotonicNanos();
  if (t > now) std::this_thread::sleep_for(std::chrono::nanoseconds(t - now));
}

void sleepFor(std::int64_t ns) { sleepUntil(host::monotonicNanos() + ns); }

bool awaitDevice() {
  const std::int64_t until = host::monotonicNanos() + 5'000'000'000;
  while (!audio::deviceOpen()) {
    if (host::monotonicNanos() > until) return false;
    sleepFor(5'000'000);
  }
  return true;
}

struct Extent {
  std::int64_t first, end;
};

// Stretches of sound separated by at least 10 ms of exact zeros.
std::vector<Extent> soundings(const std::vector<float>& y) {
  std::vector<Extent> found;
  std::int64_t zeros = 1 << 30;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(y.size()); ++i) {
    if (y[static_cast<std::size_t>(i)] == 0.0f) {
      ++zeros;
      continue;
    }
    if (zeros >= 480 || found.empty()) {
      found.push_back({i, i + 1});
    } else {
      found.back().end = i + 1;
    }
    zeros = 0;
  }
  return found;
}

double measuredPitch(const std::vector<float>& y, double from, double to) {
  std::vector<double> c;
  for (auto i = static_cast<std::int64_t>(from) + 1; i < static_cast<std::int64_t>(to); ++i) {
    const double a = y[static_cast<std::size_t>(i - 1)], b = y[static_cast<std::size_t>(i)];
    if (a < 0.0 && b >= 0.0) c.push_back(static_cast<double>(i - 1) + a / (a - b));
  }
  if (c.size() < 3) return 0.0;
  return rate * static_cast<double>(c.size() - 1) / (c.back() - c.front());
}

bool twoZerosInARow(const std::vector<float>& y, std::int64_t from, std::int64_t to) {
  for (std::int64_t i = from; i + 1 < to; ++i)
    if (y[static_cast<std::size_t>(i)] == 0.0f && y[static_cast<std::size_t>(i + 1)] == 0.0f) return true;
  return false;
}

}  // namespace

TEST(DiskAudio, WithoutADeviceNothingWaits) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const std::int64_t began = host::monotonicNanos();
  audio::start();
  for (int i = 0; i < 1000; ++i) {
    host::toneQueued(began, 1 + 33 * i, 33, 1000, 1193);
    if (i % 100 == 0) host::toneSilence();
  }
  EXPECT_LT(host::monotonicNanos() - began, 200'000'000);
  sleepFor(300'000'000);  // let the opening fail
  EXPECT_FALSE(audio::deviceOpen());
  const std::int64_t stopping = host::monotonicNanos();
  audio::stop();
  EXPECT_LT(host::monotonicNanos() - stopping, 600'000'000);
}

TEST(DiskAudio, TonesReachTheDeviceWithTheirPitchesAndLengths) {
  char path[] = "/tmp/zeltran-disk-audio-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path, 1);
  setenv("SDL_DISKAUDIODELAY", "10", 1);
  audio::start();
  if (!awaitDevice()) {
    audio::stop();
    unlink(path);
    FAIL() << "SDL's disk audio driver did not open";
  }
  const std::int64_t opened = host::monotonicNanos();
  sleepFor(50'000'000);

  // A run, each tone handed over in the last step of the one before, as playTone does.
  const int run1[][2] = {{66, 596}, {33, 216}, {165, 3977}};  // steps, divisor
  const std::int64_t t0 = host::monotonicNanos();
  std::int64_t step = 1;
  for (const auto& tone : run1) {
    host::toneQueued(t0, step, static_cast<std::uint16_t>(tone[0]), 0, static_cast<std::uint16_t>(tone[1]));
    step += tone[0];
    sleepUntil(t0 + stepNs(step - 1));
  }
  sleepFor(200'000'000);
  // A run of its own after the pause.
  const std::int64_t t1 = host::monotonicNanos();
  host::toneQueued(t1, 1, 33, 1000, 1193);
  sleepFor(stepNs(34) + 150'000'000);
  const audio::Onset onset = audio::lastOnset();
  // A long tone cut off after 100 ms.
  const std::int64_t t2 = host::monotonicNanos();
  host::toneQueued(t2, 1, 330, 440, 2711);
  sleepUntil(t2 + 100'000'000);
  const std::int64_t cutAt = host::monotonicNanos();
  host::toneSilence();
  sleepFor(150'000'000);
  const std::int64_t stopped = host::monotonicNanos();
  audio::stop();

  std::vector<float> y;
  if (FILE* f = std::fopen(path, "rb")) {
    float buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, sizeof(float), 4096, f)) > 0) y.insert(y.end(), buffer, buffer + n);
    std::fclose(f);
  }
  unlink(path);
  ASSERT_GT(y.size(), static_cast<std::size_t>(rate / 2));

  // The disk driver writes a buffer, then sleeps 10 ms: its stream runs somewhat slower than
  // the clock, the more so on a loaded machine. Stream samples per second of the clock:
  const double pace = static_cast<double>(y.size()) * 1e9 / static_cast<double>(stopped - opened);

  const std::vector<Extent> s = soundings(y);
  ASSERT_EQ(s.size(), 3u);

  // The run: its whole length to the sample, no gap, each tone at its pitch.
  const Extent& a = s[0];
  EXPECT_NEAR(static_cast<double>(a.end - a.first), stepSamples(264), 1.0);
  EXPECT_FALSE(twoZerosInARow(y, a.first, a.end));
  double at = static_cast<double>(a.first);
  for (const auto& tone : run1) {
    const double length = stepSamples(tone[0]);
    const double pitch = measuredPitch(y, at + 100, at + length - 100);
    EXPECT_NEAR(pitch / pitchOf(tone[1]), 1.0, 0.005) << "divisor " << tone[1];
    at += length;
  }

  // The second run: its length, its pitch, and about where the clock put it.
  const Extent& b = s[1];
  EXPECT_NEAR(static_cast<double>(b.end - b.first), stepSamples(33), 1.0);
  EXPECT_NEAR(measuredPitch(y, static_cast<double>(b.first + 50), static_cast<double>(b.end - 50)) / pitchOf(1193),
              1.0, 0.005);
  // The callback placed it by the clock: its first sample stands for the moment its tone was
  // to begin, the buffer's first sample standing for one lead (two buffers and a step) before
  // the callback ran. (Placed by the callback that took the tone, a buffer or two earlier;
  // the disk driver's buffers come a little more than 10 ms apart, hence the tolerance.)
  const std::int64_t lead = 2 * 10'000'000 + stepNs(1);
  ASSERT_EQ(onset.sampleRate, rate);
  const double placedAt = static_cast<double>(onset.callbackNanos - lead) + onset.frame * 1e9 / rate;
  EXPECT_NEAR(placedAt, static_cast<double>(t1 + stepNs(1)), 10e6);
  // In the file, about that far after the first run (the disk driver's pace wanders).
  const double apart = static_cast<double>(t1 - t0) * pace / 1e9;
  EXPECT_NEAR(static_cast<double>(b.first - a.first), apart, 0.1 * rate);

  // The cut-off tone: about as long as it sounded before the cut.
  const Extent& c = s[2];
  const double sounded = static_cast<double>(cutAt - t2 - stepNs(1)) * pace / 1e9;
  EXPECT_NEAR(static_cast<double>(c.end - c.first), sounded, 0.06 * rate);
  EXPECT_LT(static_cast<double>(c.end - c.first), stepSamples(330) / 2);
  EXPECT_NEAR(measuredPitch(y, static_cast<double>(c.first + 100), static_cast<double>(c.end - 100)) / pitchOf(2711),
              1.0, 0.005);

  std::printf("stream pace %.0f samples/s; second run placed %+.2f ms from the clock (%+.1f ms in the file), "
              "cut-off tone %+.1f ms\n",
              pace, (placedAt - static_cast<double>(t1 + stepNs(1))) / 1e6,
              (static_cast<double>(b.first - a.first) - apart) * 1000.0 / rate,
              (static_cast<double>(c.end - c.first) - sounded) * 1000.0 / rate);

  // Silent to the end: the device closed on zeros.
  EXPECT_GE(static_cast<std::int64_t>(y.size()) - c.end, 480);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
