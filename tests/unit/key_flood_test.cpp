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
#include "host/keys/terminal_keys.h"
#include "play/guess_entry.h"
#include "sim_support.h"

namespace {

using sim::ms;
using sim::seconds;

constexpr std::int64_t noon = sim::clockTime(12, 0, 0);
constexpr std::int64_t refusalNanos = 283'210'000;  // the low tone of a refused key, 5 units

// The low tones of refused keys queued so far.
int refusals() {
  int n = 0;
  for (const auto& t : sim::host().tones)
    n += t.divisor == toneDivisor(100) && t.steps == toneSteps(5.0f) ? 1 : 0;
  return n;
}

// Bytes arriving as a terminal's reads bring them: chunks of 4096, `gap` apart from `at` on.
std::int64_t typeInReads(std::int64_t at, const std::string& bytes, std::int64_t gap) {
  for (std::size_t i = 0; i < bytes.size(); i += 4096, at += gap)
    sim::typeAt(at, bytes.substr(i, 4096));
  return at;
}

// What the display showed during a game, and when.
struct Seen {
  std::int64_t escAt = 0;      // when the Esc key's byte arrived
  std::int64_t answerAt = -1;  // when the answer first showed; -1 if never
  std::int64_t turn2At = -1;   // when turn 2 first showed
  std::string lastGuess;       // row 24 when turn 2 first showed
  std::vector<std::string> guessLines;  // each new text of the guess line
  int refusals = 0;
  std::int64_t escDelay() const { return answerAt - escAt; }
};

// A game of skill 1 on a fresh host: `input` arranges what comes and returns when Esc is
// pressed; the game runs until it is given up.
template <typename Input>
Seen playWith(Input input) {
  GameState g;
  Console io;
  simtest::preparePlayScreen(io, noon);
  Seen seen;
  sim::host().onPresent = [&seen](sim::SimHost& h) {
    if (seen.answerAt < 0 && sim::rowText(24, 1, 8) == "ANSWER: ") seen.answerAt = h.now;
    if (seen.turn2At < 0 && simtest::shownTurn() == 2) {
      seen.turn2At = h.now;
      seen.lastGuess = sim::rowText(24, 1, 12);
    }
    const std::string line = simtest::shownGuess();
    if (line != "?" && (seen.guessLines.empty() || seen.guessLines.back() != line))
      seen.guessLines.push_back(line);
  };
  g.skill = 1;
  startNewGame(g, io);
  seen.escAt = input();
  sim::typeAt(seen.escAt, simkeys::esc);
  playGame(g, io);
  EXPECT_EQ(sim::rowText(24, 1, 8), "ANSWER: ");
  seen.refusals = refusals();
  return seen;
}

const std::string letters(std::size_t n) { return std::string(n, 'x'); }

// Keys typed by a program: n, `gap` apart from `at` on; returns when the last one came.
std::int64_t typeKeys(std::int64_t at, int n, std::int64_t gap, const std::string& key = "x") {
  for (int i = 0; i < n; ++i, at += gap) sim::typeAt(at, key);
  return at - gap;
}

// Esc is known after the escape delay. The game runs one tone ahead: a refused key's low tone
// sounds and the next one's waits to begin; Esc is read when the one sounding has ended, and
// the answer shows when the reminder that falls due then has waited for the other.
constexpr std::int64_t escAnswered = escapeDelayNanos + 2 * refusalNanos + 2 * ms;

}  // namespace

// No input, however long, holds Esc back by more than the refused key sounding when it comes:
// control strings are dropped whole (no key at all); a marked paste gives at most 15 keys;
// keys that come faster than anyone types are kept only while fewer than 15 wait; and an Esc
// drops the flood keys waiting ahead of it, also when it comes within the flood.
TEST(Floods, NoInputHoldsEscBackLongerThanTheToneSounding) {
  struct Case {
    const char* what;
    std::function<std::int64_t()> input;
    int maxRefusals;
  };
  const std::vector<Case> cases = {
      {"a 70 000-byte OSC 52 string",
       [] {
         return typeInReads(1 * seconds, "\x1b]52;c;" + std::string(70000, 'A') + "\x07", ms) +
                500 * ms;
       },
       0},
      {"a 1 MB DCS string that never ends",
       [] { return typeInReads(1 * seconds, "\x1bP" + std::string(1 << 20, 'q'), ms) + 10 * ms; },
       0},
      {"a 1 MB marked paste of letters",
       [] {
         return typeInReads(1 * seconds, "\x1b[200~" + letters(1 << 20) + "\x1b[201~", ms) +
                500 * ms;
       },
       pcBufferKeys},
      {"a 1 MB paste the terminal does not mark, read as fast as it comes",
       [] { return typeInReads(1 * seconds, letters(1 << 20), 0) + 600 * ms; }, pcBufferKeys},
      {"10 000 keys typed by a program, one every 12 ms, Esc half a second later",
       [] { return typeKeys(1 * seconds, 10000, 12 * ms) + 500 * ms; }, 10000},
      {"10 000 keys typed by a program, Esc as the next of them",
       [] { return typeKeys(1 * seconds, 10000, 12 * ms) + 12 * ms; }, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Seen seen = playWith(c.input);
    EXPECT_GE(seen.escDelay(), escapeDelayNanos);
    EXPECT_LE(seen.escDelay(), escAnswered);
    EXPECT_LE(seen.refusals, c.maxRefusals);
  }
}

// While the game sweeps the lamps it reads no key: an Esc that came in a flood meanwhile is the
// first key it reads after the sweep.
TEST(Floods, EscInAFloodDuringASweepActsAtTheNextRead) {
  const Seen seen = playWith([] {
    sim::typeAt(1 * seconds, "12\r");
    typeKeys(1100 * ms, 1000, ms);
    return 2200 * ms;
  });
  ASSERT_GT(seen.turn2At, seen.escAt + escapeDelayNanos) << "the sweep had ended";
  EXPECT_EQ(seen.answerAt, seen.turn2At) << "Esc is the first key turn 2 reads";
  EXPECT_EQ(seen.refusals, 0);
}

// Keys typed by hand are all kept, also more than the PC's 15 while the game is busy answering
// them, also when a slow link brings many in one read, and also among flood keys that an Esc
// drops.
TEST(Floods, KeysTypedByHandAreAllKept) {
  {
    // 60 refused keys at 10 a second: the game answers 3.5 a second, so up to 40 wait.
    const Seen seen = playWith([] {
      for (int i = 0; i < 60; ++i) sim::typeAt(1 * seconds + i * 100 * ms, "x");
      return 7 * seconds;
    });
    EXPECT_EQ(seen.refusals, 60);
  }
  {
    // 15 keys in one read (a link that held them back).
    const Seen seen = playWith([] {
      sim::typeAt(1 * seconds, letters(15));
      return 10 * seconds;
    });
    EXPECT_EQ(seen.refusals, 15);
  }
  {
    // A digit typed between two floods, while flood keys wait: the Esc after the second flood
    // drops those, and the digit is still read before the Esc.
    const Seen seen = playWith([] {
      typeKeys(1 * seconds, 200, ms);
      sim::typeAt(2 * seconds, "1");
      typeKeys(3 * seconds, 200, ms);
      return 3500 * ms;
    });
    ASSERT_FALSE(seen.guessLines.empty());
    EXPECT_NE(std::find(seen.guessLines.begin(), seen.guessLines.end(), "1 "),
              seen.guessLines.end());
    EXPECT_LE(seen.escDelay(), escAnswered);
  }
}

// A guess pasted, with its Enter in the paste or typed after it, is played: only an Esc drops
// flood keys.
TEST(Floods, APastedGuessIsPlayed) {
  const std::string paste = "\x1b[200~";
  const std::string pasteEnd = "\x1b[201~";
  struct Case {
    const char* what;
    std::function<void()> input;
  };
  const std::vector<Case> cases = {
      {"the guess and Enter pasted", [&] { sim::typeAt(1 * seconds, paste + "12\r" + pasteEnd); }},
      {"the guess pasted, Enter typed",
       [&] {
         sim::typeAt(1 * seconds, paste + "12" + pasteEnd);
         sim::typeAt(1200 * ms, "\r");
       }},
      {"the guess and Enter typed by a program among its other keys",
       [] {
         sim::typeAt(1 * seconds, "12\r");
         typeKeys(1 * seconds + ms, 30, ms);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Seen seen = playWith([&] {
      c.input();
      return 20 * seconds;
    });
    ASSERT_GE(seen.turn2At, 0);
    EXPECT_EQ(seen.lastGuess, " LAST: [12] ");
  }
}

// The host's judge of a flood: the 16th key within half a second is one, the 16th within more
// is not; a key after a pause is typed again.
TEST(Floods, AKeyIsAFloodKeyWhenMoreThanFifteenCameWithinHalfASecond) {
  const auto judgeRun = [](std::int64_t gap, int keys) {
    KeyFlood f;
    std::vector<PcKey> judged;
    for (int i = 0; i < keys; ++i) {
      PcKey k{'x'};
      judgeKey(f, k, i * gap);
      judged.push_back(k);
    }
    return judged;
  };
  const auto floods = [](const std::vector<PcKey>& keys) {
    return std::count_if(keys.begin(), keys.end(), [](const PcKey& k) { return k.flood; });
  };
  const std::vector<PcKey> fast = judgeRun(33 * ms, 17);  // 15 gaps of 33 ms: 495 ms
  EXPECT_EQ(floods(fast), 2);
  EXPECT_TRUE(fast[15].flood);
  EXPECT_EQ(fast[15].floodBefore, pcBufferKeys) << "the first flood key names the 15 before it";
  EXPECT_EQ(fast[16].floodBefore, 0);
  EXPECT_EQ(floods(judgeRun(34 * ms, 40)), 0);  // a key held down at 29 a second

  KeyFlood f;
  PcKey k{'x'};
  for (int i = 0; i < 100; ++i) judgeKey(f, k, 0);
  EXPECT_TRUE(k.flood);
  PcKey after{27};
  judgeKey(f, after, floodWindowNanos);
  EXPECT_FALSE(after.flood) << "a key half a second after a flood is typed by hand";
}
