/*
 * Plays turns of the game on a simulated host and checks how typed keys change the guess, the
 * screen, the turn counter and the recorded tones. Most tests build a Game, schedule keys and
 * callbacks at simulated times, and then call play(), which runs until the game is won or given
 * up; each script must therefore end in Esc or the winning guess. Times on the host count from 0
 * at the start of the test, which is noon on the game's clock, so noon is added before asking for
 * a tick and subtracted again afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/game_clock.h"
#include "flow/program.h"
#include "play/guess_entry.h"
#include "sim_support.h"

namespace {

using sim::ms;
using sim::seconds;
using simtest::TimedActions;

constexpr std::int64_t noon = sim::clockTime(12, 0, 0);

// A game started as the program starts one, on a fresh simulated host, with a chosen secret.
struct Game {
  GameState g;
  Console io;
  TimedActions actions;

  // A given secret is put in after startNewGame, so that it replaces whatever the new game holds.
  // It needs skill + 1 digits, the length of a guess: two at skill 1, eight at skill 7.
  Game(int skill, const char* secret = nullptr) {
    simtest::preparePlayScreen(io, noon);
    g.skill = static_cast<std::int16_t>(skill);
    startNewGame(g, io);
    if (secret) g.secret = secret;
    actions.install();
  }
  void play() { playGame(g, io); }
  void escAt(std::int64_t t) { sim::typeAt(t, simkeys::esc); }
};

// The tones of one pitch and length (the sweeps also play 100 Hz, but shorter).
std::vector<sim::ToneRecord> tonesOf(std::int16_t frequency, std::uint16_t steps) {
  std::vector<sim::ToneRecord> found;
  // The host records timer divisors, not frequencies, so the wanted pitch is converted with
  // toneDivisor before comparing. The matches keep the order in which they were recorded.
  for (const auto& t : sim::host().tones)
    if (t.divisor == toneDivisor(frequency) && t.steps == steps) found.push_back(t);
  return found;
}
// A step is 2048 periods of the 1,193,182 Hz timer, about 1.716 ms, so 66 steps last about 113 ms
// and the 165 of a refusal about 283 ms.
constexpr std::uint16_t reminderSteps = 66;
constexpr std::uint16_t refusalSteps = 165;

// The monotonic times on the simulated host at which the clock first reads above each
// deadline, starting from the turn's start at `from` and taking a new deadline 2 s after
// each.
std::vector<std::int64_t> expectedReminders(std::int64_t from, std::int64_t until) {
  std::vector<std::int64_t> at;
  // The clock reads the same throughout a tick, so the deadline counts from the reading of the
  // tick that contains the start. A tick is about 54.9 ms: 36 of them make 1.98 s, not yet past
  // the deadline, and 37 make 2.03 s, so reminders come 37 ticks apart.
  float deadline = clockValueAt(noon + from) + 2.0f;
  std::int64_t tick = tickAt(noon + from);
  for (;;) {
    ++tick;
    if (tickStart(tick) - noon >= until) return at;
    if (clockValueAt(tickStart(tick)) > deadline) {
      at.push_back(tickStart(tick) - noon);
      // Counted from the reading at the beep and not from the old deadline, so the part of a tick
      // by which the beep was late carries over into the next one.
      deadline = clockValueAt(tickStart(tick)) + 2.0f;
    }
  }
}

}  // namespace

TEST(GuessEntry, TurnAndGuessLines) {
  struct Case {
    int skill;
    int turn;
    const char* turnLine;
    const char* guessLine;
  };
  for (const Case& c : {Case{1, 1, "TURN: 1      ", "GUESS: [  ]     "},
                        Case{7, 10, "TURN: 10     ", "GUESS: [        ]     "}}) {
    GameState g;
    Console io;
    simtest::preparePlayScreen(io, noon);
    g.skill = static_cast<std::int16_t>(c.skill);
    g.turn = static_cast<std::int16_t>(c.turn);
    // Text placed on row 24 beforehand would move up if drawing the guess line on the bottom row
    // scrolled the screen.
    moveTo(io.screen, 24, 1);
    printText(io.screen, "row 24", false);
    startTurn(g, io);
    EXPECT_EQ(sim::rowText(3, 1, 13), c.turnLine);
    EXPECT_EQ(sim::rowText(25, 1, static_cast<int>(std::string(c.guessLine).size())), c.guessLine);
    EXPECT_EQ(sim::rowText(24, 1, 6), "row 24") << "the guess line must not scroll";
    EXPECT_EQ(g.guess, std::string(static_cast<std::size_t>(c.skill + 1), ' '));
    EXPECT_EQ(g.cursorPos, 1);
    // Exact equality holds because simulated time has not moved to another tick since startTurn
    // read the clock.
    EXPECT_EQ(g.reminderDeadline, secondsSinceMidnight() + 2.0f);
  }
}

// Left alone, a turn beeps each time the clock passes its deadline; typing does not move the
// deadline; the loop sleeps between the clock's ticks instead of spinning.
TEST(GuessEntry, ReminderEveryTwoSecondsWhateverIsTyped) {
  Game game(1, "00");
  // Seven seconds hold about 127 clock ticks, so a loop that sleeps from tick to tick stays far
  // below 3000 reads, while a spinning one would not.
  game.actions.readLimit = 3000;
  sim::typeAt(1 * seconds, "1");
  sim::typeAt(3 * seconds, simkeys::backspace);
  sim::typeAt(5500 * ms, "7");
  game.escAt(7 * seconds);
  game.play();

  std::vector<std::int64_t> heard;
  for (const auto& t : tonesOf(2000, reminderSteps)) heard.push_back(t.queuedAt);
  const std::vector<std::int64_t> expected = expectedReminders(0, 7 * seconds);
  // With 37 ticks between them the reminders fall at about 2.03, 4.06 and 6.10 s; the next would
  // come after the Esc at 7 s. The keys typed are all accepted, so no refusal adds to the tone
  // count.
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(sim::host().tones.size(), 5u) << "only the give-up tones besides";
  EXPECT_LT(game.actions.reads, 3000);
}

// The deadline is moved onto the current reading, which the strict comparison does not count as
// passed. After the beep at the next tick the new deadline lies 2 s on, beyond the Esc at 1.5 s,
// so exactly one reminder sounds.
TEST(GuessEntry, ReminderNotWhileTheClockEqualsTheDeadline) {
  Game game(1, "00");
  std::int64_t setAt = -1;
  game.actions.at(1 * seconds, [&] {
    setAt = sim::host().now;
    game.g.reminderDeadline = secondsSinceMidnight();
  });
  game.escAt(1500 * ms);
  game.play();
  ASSERT_GE(setAt, 0);
  const auto reminders = tonesOf(2000, reminderSteps);
  ASSERT_EQ(reminders.size(), 1u);
  EXPECT_EQ(reminders[0].queuedAt, tickStart(tickAt(noon + setAt) + 1) - noon)
      << "due at the next tick";
}

// Keys that no rule takes give the low tone, are drawn again and change nothing.
TEST(GuessEntry, RefusedKeys) {
  struct Case {
    const char* what;
    int skill;
    std::string before;
    std::string key;
    const char* guess;
    bool held = false;  // known only once the escape delay has passed
  };
  // Terminals send Alt with a key as Esc followed by the key's bytes. Esc [ also begins longer
  // sequences, which is why that case is marked held.
  const std::string alt = simkeys::esc;
  // clang-format off
  const Case cases[] = {
      {"Enter on an empty guess", 1, "", simkeys::enter, "  "},
      {"Enter on a part guess", 1, "1", simkeys::enter, "1 "},
      {"a digit on a full guess", 1, "12", "3", "12"},
      {"a ninth digit", 7, "12345678", "9", "12345678"},
      {"Backspace at the first place", 2, "", simkeys::backspace, "   "},
      {"a letter", 2, "4", "a", "4  "},
      {"Space", 2, "4", simkeys::space, "4  "},
      {"an arrow key", 2, "4", simkeys::up, "4  "},
      {"F1", 2, "4", simkeys::f1, "4  "},
      {"F5", 2, "4", simkeys::f5, "4  "},
      {"Alt+Enter", 2, "4", alt + "\r", "4  "},
      {"Alt+Backspace", 2, "4", alt + "\x7f", "4  "},
      {"Alt+Space", 2, "4", alt + " ", "4  "},
      {"Alt+-", 2, "4", alt + "-", "4  "},
      {"Alt+=", 2, "4", alt + "=", "4  "},
      {"Alt+,", 2, "4", alt + ",", "4  "},
      {"Alt+digit", 2, "4", alt + "5", "4  "},
      {"Ctrl+Alt+letter", 2, "4", alt + "\x01", "4  "},
      {"Alt+[", 2, "4", alt + "[", "4  ", true},
      {"Alt+Enter as the eighth bit", 2, "4", "\x8d", "4  "},
      {"Alt+Enter by modifyOtherKeys", 2, "4", "\x1b[27;3;13~", "4  "},
      {"Alt+Enter by CSI u", 2, "4", "\x1b[13;3u", "4  "},
      {"\xc3\xa9 (code page 437)", 2, "4", "\xc3\xa9", "4  "},
      {"\xe2\x82\xac (not in code page 437)", 2, "4", "\xe2\x82\xac", "4  "},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game(c.skill);
    if (!c.before.empty()) sim::typeAt(100 * ms, c.before);
    std::string rowBefore, rowAfter;
    int cursorBefore = 0;
    game.actions.at(500 * ms, [&] {
      rowBefore = sim::rowText(25);
      cursorBefore = game.g.cursorPos;
    });
    sim::typeAt(1 * seconds, c.key);
    // Late enough for a held key to be decided, yet before the first reminder at about 2.03 s,
    // which would add a tone to the count below.
    game.actions.at(1600 * ms, [&] {
      rowAfter = sim::rowText(25);
      EXPECT_EQ(game.g.guess, c.guess);
      EXPECT_EQ(game.g.cursorPos, cursorBefore);
      sim::typeNow(simkeys::esc);
    });
    game.play();
    EXPECT_EQ(rowAfter, rowBefore);
    // "GUESS: [" takes eight characters, so index 8 is the first place of the guess.
    EXPECT_EQ(rowBefore.substr(8, static_cast<std::size_t>(c.skill + 1)), c.guess);
    ASSERT_GE(sim::host().tones.size(), 1u);
    const sim::ToneRecord& refusal = sim::host().tones[0];
    EXPECT_EQ(refusal.divisor, toneDivisor(100));
    EXPECT_EQ(refusal.steps, refusalSteps);
    EXPECT_GE(refusal.queuedAt, 1 * seconds);
    EXPECT_LT(refusal.queuedAt, 1 * seconds + (c.held ? escapeDelayNanos : 0) + 30 * ms);
    EXPECT_EQ(sim::host().tones.size(), 3u) << "the refusal, then the two tones of giving up";
  }
}

TEST(GuessEntry, ErasingAndRetyping) {
  Game game(2, "139");
  std::string partial;
  const char* keys[] = {"1", "2", "\x7f", "3"};
  // At 100 to 400 ms: 12, Backspace leaves 1, then 3 gives "13 " for the snapshot at 600 ms. The
  // second batch, from 700 ms, makes 134, takes the 4 back, and enters 139.
  for (int i = 0; i < 4; ++i) sim::typeAt((i + 1) * 100 * ms, keys[i]);
  game.actions.at(600 * ms, [&] { partial = sim::rowText(25, 1, 12); });
  // On a full guess Backspace takes the last digit back and the guess can be completed again.
  const char* more[] = {"4", "\x7f", "9", "\r"};
  for (int i = 0; i < 4; ++i) sim::typeAt((i + 7) * 100 * ms, more[i]);
  game.play();
  EXPECT_EQ(partial, "GUESS: [13 ]");
  EXPECT_EQ(game.g.guess, "139");
  EXPECT_EQ(game.g.turn, 2) << "won at the first turn";
  // The sweep also plays 100 Hz, so the length is what shows that no key was refused.
  EXPECT_TRUE(tonesOf(100, refusalSteps).empty());
}

// The wrong guess 12 starts a sweep of at least 18 tones. The keys 5, 6 and Enter arrive between
// the starts of its first and last tones and must wait, in order, for turn 2.
TEST(GuessEntry, KeysTypedDuringTheSweepReachTheNextTurnInOrder) {
  Game game(1, "56");
  sim::typeAt(100 * ms, "12\r");
  sim::typeAt(600 * ms, "5");
  sim::typeAt(900 * ms, "6");
  sim::typeAt(1200 * ms, "\r");
  game.play();
  const auto& tones = sim::host().tones;
  ASSERT_GE(tones.size(), 18u);
  EXPECT_LT(tones[0].start, 600 * ms);
  EXPECT_GT(tones[17].start, 1200 * ms) << "all typed while the first sweep runs";
  EXPECT_EQ(game.g.turn, 3) << "the typed-ahead 56 won at turn 2";
  EXPECT_EQ(sim::rowText(24, 1, 12), " LAST: [12] ");
  // The counter is already 3 after the win, but no third turn is drawn, so the rows still show
  // turn 2 and the guess before the winning one.
  EXPECT_EQ(sim::rowText(3, 1, 8), "TURN: 2 ");
}

TEST(GuessEntry, EscShowsTheAnswerAndErasesTheGuessLine) {
  {
    Game game(7);
    game.escAt(500 * ms);
    game.play();
    EXPECT_EQ(game.g.turn, 1);
    // "ANSWER: " and the eight digits fill 16 of the 40 columns; the rest of the row must be
    // blank.
    EXPECT_EQ(sim::rowText(24), "ANSWER: " + game.g.secret + std::string(40 - 16, ' '));
    EXPECT_EQ(sim::rowText(25), std::string(40, ' '));
    EXPECT_EQ(sim::rowText(3, 1, 8), "TURN: 1 ");
    EXPECT_TRUE(simtest::litRungs(9).empty() && simtest::litRungs(33).empty());
    const auto& tones = sim::host().tones;
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].divisor, toneDivisor(300));
    EXPECT_EQ(tones[0].steps, 165);
    EXPECT_EQ(tones[1].divisor, toneDivisor(100));
    EXPECT_EQ(tones[1].steps, 330);
    EXPECT_EQ(tones[1].queuedAt, tones[0].queuedAt) << "the second queues behind the first";
    EXPECT_GT(tones[1].start, tones[0].start);
  }
  {
    // After a scored turn and with a part guess typed: the answer covers the last guess.
    Game game(7, "12345678");
    // 00000000 shares no digit with the secret, so the turn is scored but both rungs read 0 below.
    // The turn counter moves to 2, and giving up leaves it there.
    sim::typeAt(100 * ms, "00000000\r");
    sim::typeAt(4 * seconds, "123");
    game.escAt(5 * seconds);
    game.play();
    EXPECT_EQ(sim::rowText(24), "ANSWER: 12345678" + std::string(24, ' '));
    EXPECT_EQ(sim::rowText(25), std::string(40, ' '));
    EXPECT_EQ(simtest::litRung(9), 0);
    EXPECT_EQ(simtest::litRung(33), 0);
    EXPECT_EQ(game.g.turn, 2);
  }
  {
    // Esc pressed twice, the second within the escape delay: the first gives up.
    Game game(3);
    sim::typeAt(500 * ms, "\x1b\x1b");
    game.play();
    // The secret is not fixed in this game, so only the label is compared.
    EXPECT_EQ(sim::rowText(24, 1, 8), "ANSWER: ");
    EXPECT_EQ(game.g.turn, 1);
  }
}
