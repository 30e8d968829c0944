/*
 * Draws a secret digit by digit and counts how a guess matches it. Both work on GameState:
 * scoreGuess needs guess and secret to be digitCount characters long, and isWinningGuess reads the
 * counts that the latest scoring left there.
 */
#include "play/secret.h"

#include <cmath>

void generateSecret(GameState& g, RandomSource& random) {
  g.secret.clear();
  for (g.loopIndex = 1; g.loopIndex <= digitCount(g); ++g.loopIndex) {
    const double r = randomUnit(random);
    const int d = static_cast<int>(std::floor(10.0 * r));  // in double, so never 10
    g.secret += static_cast<char>('0' + d);
  }
}

void scoreGuess(GameState& g) {
  const int n = digitCount(g);
  g.exactCount = 0;
  g.digitMatchCount = 0;
  for (g.loopIndex = 1; g.loopIndex <= n; ++g.loopIndex) {
    const auto i = static_cast<std::size_t>(g.loopIndex - 1);
    if (g.guess[i] == g.secret[i]) ++g.exactCount;
  }
  g.secretWork = g.secret;
  for (g.loopIndex = 1; g.loopIndex <= n; ++g.loopIndex) {
    const char digit = g.guess[static_cast<std::size_t>(g.loopIndex - 1)];
    const auto found = g.secretWork.find(digit);
    g.foundPos = found == Text::npos ? 0 : static_cast<std::int16_t>(found + 1);
    if (g.foundPos != 0) {
      ++g.digitMatchCount;
      // The blank keeps a used digit from matching again: secret 112 with guess 111 gives two
      // matches, not three.
      g.secretWork[static_cast<std::size_t>(g.foundPos - 1)] = ' ';
    }
  }
}

bool isWinningGuess(const GameState& g) {
  return g.exactCount == digitCount(g) && g.digitMatchCount == digitCount(g);
}
