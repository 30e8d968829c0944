// The audio device path of the real host, end to end, through SDL's disk driver: tones handed
// over as playTone hands them end up in a file with their pitches and lengths, the tones of a
// run (and a tone asked for a little late) without a gap, a cut-off tone cut off, silence as
// zeros, and the device closed in a long silence and opened again for the next tone. Without a
// device nothing blocks. What is judged is what does not depend on how fast the machine is:
// lengths in samples, the order of the tones, gaps or none; the wall clock only limits how long
// anything is waited for. When the disk driver writes, and at what pace, is for bench/.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/sound/speaker_probe.h"
#include "../support/soundings.h"
#include "../support/tone_reference.h"

namespace {

constexpr int rate = 48000;

// Whether a library whose file name holds `name` is mapped into this process now.
bool mapped(const char* name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}
bool sdlAtStart = false;  // noted in main, before any test

void sleepUntil(std::int64_t t) {
  const std::int64_t now = host::monotonicNanos();
  if (t > now) std::this_thread::sleep_for(std::chrono::nanoseconds(t - now));
}

void sleepFor(std::int64_t ns) { sleepUntil(host::monotonicNanos() + ns); }

// Waits for a condition, 10 s at most (a guard against a hang, not a measurement).
template <typename Condition>
bool await(Condition done) {
  const std::int64_t until = host::monotonicNanos() + 10'000'000'000;
  while (!done()) {
    if (host::monotonicNanos() > until) return false;
    sleepFor(5'000'000);
  }
  return true;
}

// SDL's disk driver writing to a fresh file.
struct DiskDevice {
  char path[64] = "/tmp/zeltran-disk-audio-XXXXXX";
  bool made = false;
  DiskDevice() {
    const int fd = mkstemp(path);
    if (fd < 0) return;
    close(fd);
    made = true;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path, 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
  }
  ~DiskDevice() {
    if (made) unlink(path);
  }
  std::vector<float> samples() const {
    std::vector<float> y;
    if (FILE* f = std::fopen(path, "rb")) {
      float buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, sizeof(float), 4096, f)) > 0)
        y.insert(y.end(), buffer, buffer + n);
      std::fclose(f);
    }
    return y;
  }
  // Soundings in the file so far that have ended: followed by 10 ms of exact zeros.
  std::size_t endedSoundings() const {
    const std::vector<float> y = samples();
    const std::vector<Sounding> s = soundings(y);
    std::size_t n = s.size();
    if (n > 0 && static_cast<std::int64_t>(y.size()) - s.back().end < 480) --n;
    return n;
  }
};

bool twoZerosInARow(const std::vector<float>& y, std::int64_t from, std::int64_t to) {
  for (std::int64_t i = from; i + 1 < to; ++i)
    if (y[static_cast<std::size_t>(i)] == 0.0f && y[static_cast<std::size_t>(i + 1)] == 0.0f)
      return true;
  return false;
}

// Starts the audio device on the disk driver's file and waits for it to open.
::testing::AssertionResult startOn(const DiskDevice& disk) {
  if (!disk.made) return ::testing::AssertionFailure() << "no file for the disk driver";
  speaker::start();
  if (await([] { return speaker::deviceOpen(); })) return ::testing::AssertionSuccess();
  speaker::stop();
  return ::testing::AssertionFailure() << "SDL's disk audio driver did not open";
}

}  // namespace

// The program's host links no SDL: the speaker opens the SDL module when it starts, and its
// tones reach the device through it (the tests below).
TEST(DiskAudio, SdlComesWithTheSpeakerOnly) {
  EXPECT_FALSE(sdlAtStart) << "SDL mapped before the speaker started";
  DiskDevice disk;
  ASSERT_TRUE(startOn(disk));
  EXPECT_TRUE(mapped("/zeltran-sdl.so"));
  EXPECT_TRUE(mapped("/libSDL2"));
  speaker::stop();
}

TEST(DiskAudio, WithoutADeviceNothingWaits) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const std::int64_t began = host::monotonicNanos();
  speaker::start();
  for (int i = 0; i < 1000; ++i) {
    host::toneQueued(began, 1 + 33 * i, 33, 1193);
    if (i % 100 == 0) host::toneSilence();
  }
  EXPECT_LT(host::monotonicNanos() - began, 5'000'000'000);  // a tone waited for: 56 s
  sleepFor(300'000'000);                                     // let the opening fail
  EXPECT_FALSE(speaker::deviceOpen());
  const std::int64_t stopping = host::monotonicNanos();
  speaker::stop();
  EXPECT_LT(host::monotonicNanos() - stopping, 5'000'000'000);  // not held up by the device
}

TEST(DiskAudio, TonesReachTheDeviceWithTheirPitchesAndLengths) {
  DiskDevice disk;
  ASSERT_TRUE(startOn(disk));

  // A run of three and a tone that the game starts anew 5 ms after the run's end (its caller
  // woke late), handed over together, well before they are due: heard end to end, the gap
  // filled. Each next
  // tone is handed over only once the file shows the sound before it ended, so that how far
  // the disk driver's stream has got (it runs slower than the clock, the more so on a busy
  // machine) never decides what is heard: a run of its own; then a long tone, cut off once the
  // file shows it sounding.
  const int run1[][2] = {{66, 596}, {33, 216}, {165, 3977}};  // steps, divisor
  const std::int64_t t0 = host::monotonicNanos() + 20'000'000;
  std::int64_t step = 1;
  for (const auto& tone : run1) {
    host::toneQueued(t0, step, static_cast<std::uint16_t>(tone[0]),
                     static_cast<std::uint16_t>(tone[1]));
    step += tone[0];
  }
  const std::int64_t run1End = t0 + stepNs(step);
  const std::int64_t t1 = run1End + 5'000'000 - stepNs(1);
  host::toneQueued(t1, 1, 33, 1193);
  ASSERT_TRUE(await([&] { return disk.endedSoundings() == 1; })) << "the first run never ended";
  host::toneQueued(host::monotonicNanos(), 1, 33, 2386);
  ASSERT_TRUE(await([&] { return disk.endedSoundings() == 2; })) << "the second run never ended";
  const std::int64_t t3 = host::monotonicNanos();
  host::toneQueued(t3, 1, 330, 2711);
  ASSERT_TRUE(await([&] { return soundings(disk.samples()).size() == 3; }))
      << "the long tone never sounded";
  const std::int64_t heardAt = host::monotonicNanos();
  host::toneSilence();
  ASSERT_TRUE(await([] { return !speaker::deviceAwake(); }))
      << "the device never closed in the silence";
  speaker::stop();

  const std::vector<float> y = disk.samples();
  ASSERT_GT(y.size(), static_cast<std::size_t>(rate / 2));
  const std::vector<Sounding> s = soundings(y);
  ASSERT_EQ(s.size(), 3u);

  // The run with the late tone: its whole length to the sample, no gap, each tone at its pitch;
  // the 5 ms gap before the late one filled by holding the tone before on for 3 steps (5.1 ms).
  const Sounding& a = s[0];
  const int held = 3;
  EXPECT_NEAR(static_cast<double>(a.end - a.first), stepSamples(264 + held + 33), 1.0);
  EXPECT_FALSE(twoZerosInARow(y, a.first, a.end));
  double at = static_cast<double>(a.first);
  for (const auto& tone : run1) {
    const double length = stepSamples(tone[0] + (&tone == &run1[2] ? held : 0));
    const double pitch = measuredPitch(y, at + 100, at + length - 100);
    EXPECT_NEAR(pitch / pitchOf(tone[1]), 1.0, 0.005) << "divisor " << tone[1];
    at += length;
  }
  EXPECT_NEAR(measuredPitch(y, at + 100, at + stepSamples(33) - 100) / pitchOf(1193), 1.0, 0.005);

  // The run of its own: its length, its pitch.
  const Sounding& b = s[1];
  EXPECT_NEAR(static_cast<double>(b.end - b.first), stepSamples(33), 1.0);
  EXPECT_NEAR(measuredPitch(y, static_cast<double>(b.first + 50), static_cast<double>(b.end - 50)) /
                  pitchOf(2386),
              1.0, 0.005);

  // The cut-off tone: at its pitch, ending in a fade.
  const Sounding& c = s[2];
  EXPECT_NEAR(
      measuredPitch(y, static_cast<double>(c.first + 100), static_cast<double>(c.end - 100)) /
          pitchOf(2711),
      1.0, 0.005);
  EXPECT_LT(std::abs(y[static_cast<std::size_t>(c.end - 1)]), 0.01f);
  // Cut off short of its full length, when nothing held this thread up between seeing it
  // sound and asking for the cut (the driver writes one 10 ms buffer at a time).
  if (heardAt - t3 < 200'000'000) {
    EXPECT_LT(static_cast<double>(c.end - c.first), stepSamples(330) - 0.1 * rate);
  }
  // What it sounded, and when the cut came, kept in the test's record (--gtest_output=xml).
  ::testing::Test::RecordProperty("cut_off_sounded_ms",
                                  std::to_string((c.end - c.first) * 1000.0 / rate));
  ::testing::Test::RecordProperty("cut_asked_after_ms",
                                  std::to_string(static_cast<double>(heardAt - t3) / 1e6));

  // Silent to the end: the device closed on zeros.
  EXPECT_GE(static_cast<std::int64_t>(y.size()) - c.end, 480);
}

// A quarter second of silence closes the device; the next tone opens it again and is heard whole, from
// a soft start, with the run it begins.
TEST(DiskAudio, TheDeviceSleepsInSilenceAndWakesForTheNextTone) {
  DiskDevice disk;
  ASSERT_TRUE(startOn(disk));
  ASSERT_TRUE(await([] { return !speaker::deviceAwake(); }))
      << "the device never closed in the silence";

  const std::int64_t t0 = host::monotonicNanos();
  host::toneQueued(t0, 1, 66, 596);
  host::toneQueued(t0, 67, 33, 1193);
  ASSERT_TRUE(await([] { return speaker::deviceAwake(); }))
      << "the device did not open for the tone";
  ASSERT_TRUE(await([] { return !speaker::deviceAwake(); }))
      << "the device never closed in the silence";
  speaker::stop();

  // The disk driver starts its file afresh each time the device opens: what follows the wake.
  const std::vector<float> y = disk.samples();
  const std::vector<Sounding> s = soundings(y);
  ASSERT_FALSE(s.empty());
  const Sounding& a = s.back();
  EXPECT_NEAR(static_cast<double>(a.end - a.first), stepSamples(99), 1.0);
  EXPECT_FALSE(twoZerosInARow(y, a.first, a.end));
  EXPECT_LT(std::abs(y[static_cast<std::size_t>(a.first)]), 0.01f);  // faded in: no click
  EXPECT_NEAR(
      measuredPitch(y, static_cast<double>(a.first + 100), a.first + stepSamples(66) - 100) /
          pitchOf(596),
      1.0, 0.005);
  EXPECT_NEAR(measuredPitch(y, a.first + stepSamples(66) + 100, static_cast<double>(a.end - 100)) /
                  pitchOf(1193),
              1.0, 0.005);
  for (std::int64_t i = 0; i < a.first; ++i) ASSERT_EQ(y[static_cast<std::size_t>(i)], 0.0f) << i;
}

int main(int argc, char** argv) {
  sdlAtStart = mapped("/libSDL2");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
