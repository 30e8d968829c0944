/*
 * Plays whole games from seeded random codes and checks how each one ended. playToTheEnd runs a
 * game to its finish with a simulated player feeding in the guesses, and expectWon then compares
 * what that player recorded with the game state. The screen and tones are read from the simulated
 * host, which outlives the local Console, so the checks must come before another game is played.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/lamp_board.h"
#include "flow/program.h"
#include "play/guess_entry.h"
#include "sim_support.h"

namespace {

struct Outcome {
  GameState g;
  simtest::LampReadingPlayer player;
};

// A game started and played as the program does, against a player that sees only the screen.
void playToTheEnd(Outcome& o, int skill, double seed, const std::string& firstGuess = "") {
  Console io;
  simtest::preparePlayScreen(io, sim::clockTime(15, 30, 0));
  seedRandom(io.random, seed);
  o.g.skill = static_cast<std::int16_t>(skill);
  o.player.firstGuess = firstGuess;
  o.player.install();
  startNewGame(o.g, io);
  playGame(o.g, io);
}

// The game ended with the top active rung blinking and the flourish, and nothing else was
// heard but the sweeps.
void expectWon(const Outcome& o) {
  const int n = digitCount(o.g);
  const auto& p = o.player;
  // front() is evaluated only when the expectation fails, so an empty list is not read.
  EXPECT_TRUE(p.problems.empty()) << p.problems.front();
  ASSERT_FALSE(p.guesses.empty());
  EXPECT_EQ(p.guesses.back(), o.g.secret) << "the last guess found the code";
  // The winning turn advances the counter too: three guesses leave it at 4.
  EXPECT_EQ(o.g.turn, static_cast<int>(p.guesses.size()) + 1);

  const std::string rung = "\x0f" + std::string(10, '\xc4') + " " + std::to_string(n) + " " +
                           std::string(10, '\xc4') + "\x0f";
  EXPECT_EQ(sim::rowText(boardRow(n), 9, 33), rung);
  for (int c = 9; c <= 33; ++c)
    EXPECT_EQ(simtest::displayCell(boardRow(n), c).attribute, 0x8f) << c;

  const auto& tones = sim::host().tones;
  const std::size_t sweeps = 18 * p.guesses.size();
  ASSERT_EQ(tones.size(), sweeps + 31);
  for (std::size_t k = 0; k < sweeps; ++k) {
    // Each sweep climbs rungs 0 to 8 and comes back down, so k % 18 of 8 and 9 both give rung 8,
    // and 17 gives rung 0.
    const int rung_k = static_cast<int>(k % 18 < 9 ? k % 18 : 17 - k % 18);
    ASSERT_EQ(tones[k].divisor, toneDivisor(static_cast<std::int16_t>(50 * rung_k + 50))) << k;
  }
  for (std::size_t k = sweeps; k < tones.size(); ++k) {
    EXPECT_EQ(tones[k].divisor, toneDivisor(3000));
    EXPECT_EQ(tones[k].steps, 33);
  }
}

}  // namespace

TEST(WholeGame, WonAtSkillOneByReadingTheLamps) {
  for (double seed : {1.0, 2.0, 3.0, 4.0}) {
    SCOPED_TRACE(seed);
    Outcome o;
    playToTheEnd(o, 1, seed);
    expectWon(o);
  }
}

TEST(WholeGame, WonAtSkillSevenByReadingTheLamps) {
  for (double seed : {55800.0, 55800.05, 0.5}) {
    SCOPED_TRACE(seed);
    Outcome o;
    playToTheEnd(o, 7, seed);
    expectWon(o);
    EXPECT_EQ(o.g.secret.size(), 8u);
  }
}

TEST(WholeGame, HiddenCodeAtSkillFiveShowsItsMessageAndPlayGoesOn) {
  Outcome o;
  playToTheEnd(o, 5, 7.0, "417508");
  expectWon(o);
  ASSERT_GE(o.player.lastGuessLines.size(), 1u);
  EXPECT_EQ(o.player.lastGuessLines[0].substr(0, 16), "   MOONCREST    ");
  // The second line exists only if play went on; with six digits it fills exactly 16 columns, 8 +
  // 6 + 2.
  if (o.player.lastGuessLines.size() > 1) {
    EXPECT_EQ(o.player.lastGuessLines[1].substr(0, 16), " LAST: [" + o.player.guesses[1] + "] ");
  }
}
