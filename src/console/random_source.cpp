#include "console/random_source.h"

#include <cstring>

namespace {

// splitmix64: a small generator with a full 64-bit period and well-mixed output.
std::uint64_t next(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

float randomUnit(RandomSource& random) {
  const std::uint64_t k = next(random.state) >> 40;  // 24 bits
  return static_cast<float>(k) * (1.0f / 16777216.0f);
}

void seedRandom(RandomSource& random, double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  random.state = bits;  // the output mixing of next() makes nearby seeds unrelated
}
