/*
 * Checks the scoring of guesses, the making of secrets and the random numbers behind them. Scoring
 * is held against hand-worked counts, then against an independent reference over random pairs.
 * Secrets are checked by copying the generator before a call and repeating its draws, which relies
 * on a copy continuing the same sequence. Fixed seeds make a failure repeatable.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "console/random_source.h"
#include "play/secret.h"
#include "reference.h"

namespace {

GameState scored(const std::string& secret, const std::string& guess) {
  GameState g;
  // The skill follows from the secret's length, so "1234" is scored at skill 3. The guess must be
  // as long as the secret.
  g.skill = static_cast<std::int16_t>(secret.size() - 1);
  g.secret = secret;
  g.guess = guess;
  scoreGuess(g);
  return g;
}

}  // namespace

// For "112" against "121" only the first place is exact, while the shared digits give min(2,2) for
// the 1s plus min(1,1) for the 2s, so 3.
TEST(Scoring, CountsOfTheKnownCases) {
  struct Case {
    const char* secret;
    const char* guess;
    int exact;
    int common;
    bool wins;
  };
  // clang-format off
  const Case cases[] = {
      {"1234", "1234", 4, 4, true},  {"1234", "4321", 0, 4, false}, {"1123", "1111", 2, 2, false},
      {"123", "111", 1, 1, false},   {"112", "121", 1, 3, false},   {"1122", "2211", 0, 4, false},
      {"00", "00", 2, 2, true},      {"56", "78", 0, 0, false},     {"0000000", "0000000", 7, 7, true},
      {"90817263", "90817263", 8, 8, true}, {"90817263", "36271809", 0, 8, false},
      {"11111112", "21111111", 6, 8, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    const GameState g = scored(c.secret, c.guess);
    EXPECT_EQ(g.exactCount, c.exact) << c.secret << " / " << c.guess;
    EXPECT_EQ(g.digitMatchCount, c.common) << c.secret << " / " << c.guess;
    EXPECT_EQ(isWinningGuess(g), c.wins) << c.secret << " / " << c.guess;
    EXPECT_EQ(g.secret, c.secret) << "scoring works on a copy";
  }
}

TEST(Scoring, DigitsInCommonAreTheSmallerCountsSummedOverTheDigits) {
  std::mt19937 rng(20240611);
  for (int length = 2; length <= 8; ++length) {
    // Few distinct digits make repeats common, which is where a scorer goes wrong.
    for (int alphabet : {2, 3, 10}) {
      std::uniform_int_distribution<int> digit(0, alphabet - 1);
      for (int trial = 0; trial < 400; ++trial) {
        std::string secret, guess;
        for (int i = 0; i < length; ++i) {
          secret += static_cast<char>('0' + digit(rng));
          guess += static_cast<char>('0' + digit(rng));
        }
        const GameState g = scored(secret, guess);
        const auto [exact, common] = referenceScore(secret, guess);
        ASSERT_EQ(g.digitMatchCount, common) << secret << " / " << guess;
        ASSERT_EQ(g.exactCount, exact) << secret << " / " << guess;
        // An exact place also counts as a shared digit, so the first count can't exceed the
        // second.
        ASSERT_LE(g.exactCount, g.digitMatchCount);
        ASSERT_EQ(isWinningGuess(g), secret == guess);
      }
    }
  }
}

TEST(Secret, HasTheSkillsLengthAndOneDrawPerDigitInOrder) {
  RandomSource random;
  seedRandom(random, 43200.05);
  for (std::int16_t skill = 1; skill <= 7; ++skill) {
    GameState g;
    g.skill = skill;
    // A stale, longer secret shows up in the size check if new digits are appended to it.
    g.secret = "left over from before";
    RandomSource replay = random;
    generateSecret(g, random);
    ASSERT_EQ(g.secret.size(), static_cast<std::size_t>(skill + 1));
    for (char c : g.secret) {
      const float r = randomUnit(replay);
      // A draw of 0.37 becomes 3.7, which floors to the digit 3.
      EXPECT_EQ(c, static_cast<char>('0' + static_cast<int>(std::floor(10.0 * r))));
    }
    // Equal next draws show that both generators stand at the same point; one extra draw would
    // shift them apart.
    EXPECT_EQ(randomUnit(replay), randomUnit(random)) << "exactly one draw per digit";
  }
}

TEST(Secret, EveryDigitOccursAndNoneIsOutOfRange) {
  RandomSource random;
  seedRandom(random, 1.0);
  std::array<int, 10> seen{};
  GameState g;
  g.skill = 7;
  for (int i = 0; i < 2000; ++i) {
    generateSecret(g, random);
    for (char c : g.secret) {
      ASSERT_GE(c, '0');
      ASSERT_LE(c, '9');
      ++seen[static_cast<std::size_t>(c - '0')];
    }
  }
  for (int count : seen) EXPECT_GT(count, 1400);  // 1600 expected each
}

TEST(RandomUnit, StaysBelowOneWithTwentyFourBitsAndFollowsItsSeed) {
  RandomSource random;
  seedRandom(random, 86399.95);
  float lowest = 1.0f, highest = 0.0f;
  for (int i = 0; i < 1000000; ++i) {
    const float r = randomUnit(random);
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // Scaling by 2^24, a power of two, is exact in a float, so any finer bits would remain as a
    // fraction.
    const float scaled = r * 16777216.0f;
    ASSERT_EQ(scaled, std::floor(scaled)) << "a multiple of 2^-24";
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_LT(lowest, 0.0001f);
  EXPECT_GT(highest, 0.9999f);

  // The same clock value gives the same sequence; the next tick's value another.
  RandomSource a, b, c;
  // Floats near 43200 lie 1/256 apart, so .05 and .11 stay distinct seeds after rounding.
  seedRandom(a, static_cast<double>(43200.05f));
  seedRandom(b, static_cast<double>(43200.05f));
  seedRandom(c, static_cast<double>(43200.11f));
  int differ = 0;
  for (int i = 0; i < 16; ++i) {
    const float ra = randomUnit(a);
    EXPECT_EQ(ra, randomUnit(b));
    if (ra != randomUnit(c)) ++differ;
  }
  // One chance match in sixteen is tolerated.
  EXPECT_GE(differ, 15);
}
