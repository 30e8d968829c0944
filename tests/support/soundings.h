#pragma once
// Where a recorded speaker stream sounds: stretches of samples that are not exact zeros,
// apart from each other by at least 10 ms of zeros at 48 kHz (the renderer's silence between
// runs is exact zeros).
#include <cstdint>
#include <vector>

struct Sounding {
  std::int64_t first, end;  // first sample and one past the last
};

inline std::vector<Sounding> soundings(const std::vector<float>& y) {
  std::vector<Sounding> found;
  std::int64_t zeros = 1 << 30;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(y.size()); ++i) {
    if (y[static_cast<std::size_t>(i)] == 0.0f) {
      ++zeros;
      continue;
    }
    if (zeros >= 480 || found.empty()) {
      found.push_back({i, i + 1});
    } else {
      found.back().end = i + 1;
    }
    zeros = 0;
  }
  return found;
}
