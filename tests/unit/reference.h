#pragma once
// Reference values for the tests, worked out here independently of the game's own code: the
// two counts of a guess, and the times of the speaker's steps.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "../support/tone_reference.h"  // the times of the speaker's steps

// The two counts of a guess against a code: exact places, and the sum over the digits of the
// smaller number of occurrences.
inline std::pair<int, int> referenceScore(const std::string& code, const std::string& guess) {
  int exact = 0;
  std::array<int, 10> inCode{}, inGuess{};
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == guess[i]) ++exact;
    ++inCode[static_cast<std::size_t>(code[i] - '0')];
    ++inGuess[static_cast<std::size_t>(guess[i] - '0')];
  }
  int common = 0;
  for (std::size_t d = 0; d < 10; ++d) common += std::min(inCode[d], inGuess[d]);
  return {exact, common};
}
