#pragma once
// What reaches the audio device, as it reaches it: SDL's disk driver writing into a FIFO that
// a thread here reads, or (SDL_AUDIODRIVER=pulseaudio) the sound server's pipe sink writing
// into a FIFO (ZELTRAN_BENCH_PIPE names it; PULSE_SINK names the sink for the game's device). Each chunk read is stamped with the monotonic time it arrived, so that a
// benchmark can tell when a sample reached the device and whether a run of tones has a break.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"

namespace bench {

struct AudioTap {
  static constexpr int rate = 48000;
  std::string fifo;
  int fd = -1;
  std::thread reader;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<float> samples;  // under mutex
  std::vector<std::pair<std::int64_t, std::int64_t>>
      arrivals;  // (first sample index, time), under mutex
  std::atomic<bool> readerRealtime{false};  // the reader got its real-time priority
  // The most bytes one read took after the first (which takes what the sink wrote before the
  // tap opened); near the FIFO's size, the reader was late and the sink may have lost writes.
  std::atomic<std::size_t> largestRead{0};
  static constexpr std::size_t readSize = 65536;

  // Sets SDL up to write to the tap (or starts the recording); false when that cannot be.
  bool open() {
    const char* driver = getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "pulseaudio") == 0) {
      // The sound server's pipe sink (module-pipe-sink, float32le mono at 48 kHz, on the
      // system clock) writes what it plays into a FIFO: exactly the mix, at the pace it is
      // played, silences included.
      const char* pipe = getenv("ZELTRAN_BENCH_PIPE");
      if (!pipe) return false;
      fd = ::open(pipe, O_RDWR);
      if (fd < 0) return false;
    } else {
      char name[] = "/tmp/zeltran-tap-XXXXXX";
      if (!mkdtemp(name)) return false;
      fifo = std::string(name) + "/audio";
      if (mkfifo(fifo.c_str(), 0600) != 0) return false;
      fd = ::open(fifo.c_str(), O_RDWR);  // never sees an end: the device may close and reopen
      if (fd < 0) return false;
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
      setenv("SDL_DISKAUDIODELAY", "10", 1);
    }
    reader = std::thread([this] { run(); });
    return true;
  }

  void run() {
    // Real-time where allowed, as a sound card's interrupt would be: a reader starved by the
    // load would let the FIFO fill, and the sink's lost writes would pass for the game's breaks.
    sched_param p{};
    p.sched_priority = 20;
    readerRealtime.store(pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0);
    std::vector<char> buffer(readSize);
    std::size_t carry = 0;  // bytes of a sample split between reads
    bool first = true;
    while (!stop.load()) {
      const ssize_t n = read(fd, buffer.data() + carry, buffer.size() - carry);
      if (n <= 0) break;
      const std::int64_t now = host::monotonicNanos();
      if (!first && static_cast<std::size_t>(n) > largestRead.load(std::memory_order_relaxed))
        largestRead.store(static_cast<std::size_t>(n), std::memory_order_relaxed);
      first = false;
      const std::size_t bytes = carry + static_cast<std::size_t>(n);
      const std::size_t whole = bytes / sizeof(float);
      std::lock_guard<std::mutex> lock(mutex);
      arrivals.emplace_back(static_cast<std::int64_t>(samples.size()), now);
      const std::size_t before = samples.size();
      samples.resize(before + whole);
      std::memcpy(samples.data() + before, buffer.data(), whole * sizeof(float));
      carry = bytes - whole * sizeof(float);
      std::memmove(buffer.data(), buffer.data() + whole * sizeof(float), carry);
    }
  }

  void close() {
    stop.store(true);
    if (fd >= 0) {
      // Wake the reader with a few bytes of its own: the FIFO is open for writing too, and a
      // sound server's pipe sink may be suspended (PipeWire's is, while nothing plays).
      const float zeros[4] = {};
      [[maybe_unused]] ssize_t n = write(fd, zeros, sizeof zeros);
    }
    if (reader.joinable()) reader.join();
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!fifo.empty()) {
      unlink(fifo.c_str());
      rmdir(fifo.substr(0, fifo.rfind('/')).c_str());
      fifo.clear();
    }
  }

  std::int64_t size() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<std::int64_t>(samples.size());
  }

  // The first sample not zero from `from` on, and the time it arrived; {-1, 0} when none.
  std::pair<std::int64_t, std::int64_t> firstSound(std::int64_t from) {
    std::lock_guard<std::mutex> lock(mutex);
    for (std::int64_t i = std::max<std::int64_t>(from, 0);
         i < static_cast<std::int64_t>(samples.size()); ++i) {
      if (samples[static_cast<std::size_t>(i)] == 0.0f) continue;
      std::int64_t at = 0;
      for (const auto& [first, time] : arrivals) {
        if (first > i) break;
        at = time;
      }
      return {i, at};
    }
    return {-1, 0};
  }

  std::vector<float> copy() {
    std::lock_guard<std::mutex> lock(mutex);
    return samples;
  }

  std::vector<std::pair<std::int64_t, std::int64_t>> copyArrivals() {
    std::lock_guard<std::mutex> lock(mutex);
    return arrivals;
  }
};

// While it lives, PULSE_LATENCY_MSEC is unset, so that a reference client gets the queue a plain
// SDL client gets at the sound server (one buffer) whatever queue the game's speaker is
// measured with.
struct PlainServerQueue {
  std::string saved;
  bool had = false;
  PlainServerQueue() {
    if (const char* v = getenv("PULSE_LATENCY_MSEC")) {
      saved = v;
      had = true;
    }
    unsetenv("PULSE_LATENCY_MSEC");
  }
  ~PlainServerQueue() {
    if (had) setenv("PULSE_LATENCY_MSEC", saved.c_str(), 1);
  }
};

}  // namespace bench
