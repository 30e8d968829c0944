#pragma once
// The lamp board: nine rungs, value 8 at the top (row 5) to value 0 at the bottom (row 21),
// each with a lamp at both ends and its value in the middle.
#include "console/text_screen.h"

inline constexpr int leftLampColumn = 9;
inline constexpr int rightLampColumn = 33;
inline constexpr int labelColumn = 20;

inline constexpr char litLamp = '\x0f';    // ☼
inline constexpr char unlitLamp = '\xf9';  // ∙

constexpr int boardRow(int n) { return 21 - 2 * n; }

// Yellow for an active rung (n <= digitCount), blue above it.
constexpr ScreenColor rungColor(int n, int digitCount) { return n > digitCount ? 1 : 14; }

// Draws the nine rungs for a skill (digitCount = skill + 1), every lamp unlit. Leaves colour
// 14 set and the cursor at row 22, column 1.
void drawBoard(TextScreen& screen, int skill);
