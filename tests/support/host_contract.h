#pragma once
// A program that tries the seam's promises on whatever host it is linked with, and shows what
// it found on the screen, where a test reads it back as text (player.py contract) or as cells:
//   row 1       "HOST CONTRACT"
//   row 2       "DEADLINE: n WAKES OK": a wait with a deadline 300 ms ahead returned by then,
//               after n wakes
//   rows 3-22   a pattern of letters and digits (contractCode), reached from a screen of
//               '#' by presents that each carry only a few cells' damage
//   row 23      "KEYS: " and every key since, one character each ('?' for a key without one)
//   row 24      "READY" once the keys are read
// Keys are read in waits with no deadline; Esc ends the program with status 0, the screen
// given back at 80 columns with the cursor shown.
#include <cstdint>

#include "host/program_exit.h"

inline constexpr int contractFirstRow = 3;
inline constexpr int contractLastRow = 22;
inline constexpr std::int64_t contractDeadlineNanos = 300'000'000;

// The pattern's character at a row and column (both from 1).
inline char contractCode(int row, int column) {
  return "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(row * 7 + column * 3) % 36];
}

ProgramExit runHostContract();
