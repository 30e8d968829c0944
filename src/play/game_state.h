#pragma once
// The one record of the game's variables, passed by reference to every operation of the game.
#include <cstdint>
#include <string>

// A text of code page 437 characters, one byte each; character 1 is the leftmost.
using Text = std::string;

// Flags hold 0 for false and -1 (all bits set) for true; a toggle inverts every bit.
inline constexpr std::int16_t flagTrue = -1;
inline void toggleFlag(std::int16_t& flag) { flag = static_cast<std::int16_t>(~flag); }

struct GameState {
  Text secret;
  std::int16_t revealRow = 0;
  std::int16_t sparkleRow = 0;
  std::int16_t sparklePos = 0;
  std::int16_t loopIndex = 0;
  std::int16_t skill = 0;
  std::int16_t savedSkill = 0;
  std::int16_t startRequested = 0;
  std::int16_t turn = 0;
  Text guess;
  std::int16_t cursorPos = 0;
  float reminderDeadline = 0.0f;
  Text keyText;
  std::int16_t keyCode = 0;
  std::int16_t exactCount = 0;
  std::int16_t digitMatchCount = 0;
  Text secretWork;
  std::int16_t foundPos = 0;
  std::int16_t changeLevelRequested = 0;
};

// The length of the code: never stored, always skill + 1.
inline int digitCount(const GameState& g) { return g.skill + 1; }
