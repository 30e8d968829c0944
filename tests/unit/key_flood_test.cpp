// Floods of input on the simulated host, exact in virtual time: control strings of any length,
// pastes the terminal marks, keys that a program types, against keys typed by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/tone_output.h"
#include "flow/program.h"
#include "host/keys/key_flood.h"
#include "play/guess_entry.h"
#include "sim_support.h"

namespace {

using sim::ms;
using sim::seconds;

constexpr std::int64_t noon = sim::clockTime(12, 0, 0);
constexpr std::int64_t refusalNanos = 283'210'000;  // the low tone of a refused key, 5 units

int tonesOf(std::int16_t frequency) {
  int n = 0;
  for (const auto& t : sim::host().tones) n += t.divisor == toneDivisor(frequency) ? 1 : 0;
  return n;
}

// When the game gave up (its first tone of giving up was queued); -1 if it never did.
std::int64_t gaveUpAt() {
  for (const auto& t : sim::host().tones)
    if (t.divisor == toneDivisor(300)) return t.queuedAt;
  return -1;
}

// Bytes arriving as a terminal's reads bring them: chunks of 4096, `gap` apart from `at` on.
std::int64_t typeInReads(std::int64_t at, const std::string& bytes, std::int64_t gap) {
  for (std::size_t i = 0; i < bytes.size(); i += 4096, at += gap)
    sim::typeAt(at, bytes.substr(i, 4096));
  return at;
}

struct Outcome {
  std::int64_t escDelay;  // from the Esc key's arrival to the game given up
  int refusals;
};

// A game of skill 1 on a fresh host: `input` arranges what comes and returns when Esc is pressed.
template <typename Input>
Outcome playWith(Input input) {
  GameState g;
  Console io;
  simtest::preparePlayScreen(io, noon);
  g.skill = 1;
  startNewGame(g, io);
  const std::int64_t escAt = input();
  sim::typeAt(escAt, simkeys::esc);
  playGame(g, io);
  EXPECT_EQ(sim::rowText(24, 1, 8), "ANSWER: ");
  return Outcome{gaveUpAt() - escAt, tonesOf(100) - 1};  // less the second tone of giving up
}

const std::string letters(std::size_t n) { return std::string(n, 'x'); }

}  // namespace

// No input, however long, holds Esc back by more than the keys the PC's buffer held: control
// strings are dropped whole (no key at all); a marked paste gives at most 15 keys; keys that
// come faster than anyone types are kept only while fewer than 15 wait.
TEST(Floods, NoInputHoldsEscBackLongerThanThePcsBuffer) {
  // Esc known after the escape delay, read at the next tick, behind a reminder beep at most.
  const std::int64_t prompt = 300 * ms;
  const std::int64_t fifteenRefusals = pcBufferKeys * refusalNanos + prompt;
  struct Case {
    const char* what;
    std::function<std::int64_t()> input;
    std::int64_t maxDelay;
    int maxRefusals;
  };
  const std::vector<Case> cases = {
      {"a 70 000-byte OSC 52 string",
       [] {
         return typeInReads(1 * seconds, "\x1b]52;c;" + std::string(70000, 'A') + "\x07", ms) +
                500 * ms;
       },
       prompt, 0},
      {"a 1 MB DCS string that never ends",
       [] { return typeInReads(1 * seconds, "\x1bP" + std::string(1 << 20, 'q'), ms) + 10 * ms; },
       prompt, 0},
      {"a 1 MB marked paste of letters",
       [] {
         return typeInReads(1 * seconds, "\x1b[200~" + letters(1 << 20) + "\x1b[201~", ms) +
                500 * ms;
       },
       fifteenRefusals, pcBufferKeys},
      {"a 1 MB paste the terminal does not mark, read as fast as it comes",
       [] { return typeInReads(1 * seconds, letters(1 << 20), 0) + 600 * ms; }, fifteenRefusals,
       pcBufferKeys},
      {"10 000 keys typed by a program, one every 12 ms",
       [] {
         std::int64_t at = 1 * seconds;
         for (int i = 0; i < 10000; ++i, at += 12 * ms) sim::typeAt(at, "x");
         return at + 600 * ms;
       },
       fifteenRefusals, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = playWith(c.input);
    EXPECT_GE(o.escDelay, 0);
    EXPECT_LE(o.escDelay, c.maxDelay);
    EXPECT_LE(o.refusals, c.maxRefusals);
  }
}

// Keys typed by hand are all kept, also more than the PC's 15 while the game is busy answering
// them, and also when a slow link brings many in one read.
TEST(Floods, KeysTypedByHandAreAllKept) {
  {
    // 60 refused keys at 10 a second: the game answers 3.5 a second, so up to 40 wait.
    const Outcome o = playWith([] {
      for (int i = 0; i < 60; ++i) sim::typeAt(1 * seconds + i * 100 * ms, "x");
      return 7 * seconds;
    });
    EXPECT_EQ(o.refusals, 60);
  }
  {
    // 15 keys in one read (a link that held them back).
    const Outcome o = playWith([] {
      sim::typeAt(1 * seconds, letters(15));
      return 10 * seconds;
    });
    EXPECT_EQ(o.refusals, 15);
  }
}

// The host's judge of a flood: the 16th key within half a second is one, the 16th within more
// is not; a key after a pause is typed again.
TEST(Floods, AKeyIsAFloodKeyWhenMoreThanFifteenCameWithinHalfASecond) {
  const auto judgeRun = [](std::int64_t gap, int keys) {
    KeyFlood f;
    std::vector<bool> flooded;
    for (int i = 0; i < keys; ++i) {
      PcKey k{'x'};
      judgeKey(f, k, i * gap);
      flooded.push_back(k.flood);
    }
    return flooded;
  };
  std::vector<bool> fast = judgeRun(33 * ms, 17);  // 15 gaps of 33 ms: 495 ms
  EXPECT_EQ(std::count(fast.begin(), fast.end(), true), 2);
  EXPECT_TRUE(fast[15]);
  std::vector<bool> repeat = judgeRun(34 * ms, 40);  // a key held down at 29 a second
  EXPECT_EQ(std::count(repeat.begin(), repeat.end(), true), 0);

  KeyFlood f;
  PcKey k{'x'};
  for (int i = 0; i < 100; ++i) judgeKey(f, k, 0);
  EXPECT_TRUE(k.flood);
  PcKey after{27};
  judgeKey(f, after, floodWindowNanos);
  EXPECT_FALSE(after.flood) << "a key half a second after a flood is typed by hand";
}
