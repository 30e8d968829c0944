#pragma once
// The run's one generator of uniform numbers in [0, 1).
#include <cstdint>

struct RandomSource {
  std::uint64_t state = 0x853c49e6748fea9bULL;
};

// The next number k / 2^24 for a whole k from 0 to 2^24 - 1: never 1.
float randomUnit(RandomSource& random);

// Restarts the sequence from a state derived from x (the clock value).
void seedRandom(RandomSource& random, double x);
