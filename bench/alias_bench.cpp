// How far down the aliases of the square wave lie, for every pitch that the level screen plays
// (1500 to 5499 Hz: divisors 795 down to 216, 580 pitches). Each pitch is rendered as a long
// tone and its spectrum taken (16384 points, 4-term Blackman-Harris window, sidelobes at
// -92 dB); every component that is not the fundamental or a real harmonic (below half the
// sample rate) is an alias. Reported: the worst alias relative to the fundamental, below
// 20 kHz and between 20 kHz and the Nyquist frequency, and at which pitch. Beside it, in the
// same run, the reference: the naive square wave, sampled as it is without band-limiting.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "host/host.h"
#include "host/sound/tone_render.h"

namespace {

constexpr int rate = 48000;
constexpr int points = 16384;

void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

struct Worst {
  double db = -300;
  double hz = 0;
  int divisor = 0;
};

// The worst aliases, below 20 kHz and above, over the pitches; each tone made by `make`.
template <typename Make>
void worstAliases(Make make, Worst& below, Worst& above) {
  std::vector<float> y(40000);
  for (int divisor = 216; divisor <= 795; ++divisor) {
    make(divisor, y);
    const int from = (static_cast<int>(330 * 2048.0 * rate / pitClockHz) - points) / 2;
    std::vector<std::complex<double>> a(points);
    for (int k = 0; k < points; ++k) {
      const double t = 2.0 * std::numbers::pi * k / (points - 1);
      const double w =
          0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
      a[static_cast<std::size_t>(k)] = w * y[static_cast<std::size_t>(from + k)];
    }
    fft(a);
    const double f0 = static_cast<double>(pitClockHz) / divisor;
    const double binHz = static_cast<double>(rate) / points;
    double fundamental = 0;
    for (int b = static_cast<int>(f0 / binHz) - 6; b <= static_cast<int>(f0 / binHz) + 6; ++b)
      fundamental = std::max(fundamental, std::abs(a[static_cast<std::size_t>(b)]));
    for (int b = 8; b < points / 2; ++b) {
      const double hz = b * binHz;
      // Not an alias: within the window's main lobe (4 bins) and a little of a real harmonic.
      bool real = false;
      for (int k = 1; k * f0 < rate / 2.0 + 6 * binHz; k += 2)
        if (std::abs(hz - k * f0) <= 6 * binHz) real = true;
      if (real) continue;
      const double db =
          20 * std::log10(std::abs(a[static_cast<std::size_t>(b)]) / fundamental + 1e-300);
      Worst& w = hz < 20000 ? below : above;
      if (db > w.db) w = {db, hz, divisor};
    }
  }
}

}  // namespace

int main() {
  Worst below, above, naiveBelow, naiveAbove;
  worstAliases(
      [](int divisor, std::vector<float>& y) {
        auto r = std::make_unique<ToneRenderer>();
        initToneRenderer(*r, rate);
        queueTone(*r, false, 0, 330, static_cast<std::uint16_t>(divisor));
        renderTones(*r, y.data(), static_cast<int>(y.size()));
      },
      below, above);
  worstAliases(
      [](int divisor, std::vector<float>& y) {
        // Level at the middle of each sample: high for the first half of each period.
        const double period = 2.0 * divisor * rate / (2.0 * pitClockHz);
        for (std::size_t n = 0; n < y.size(); ++n)
          y[n] = std::fmod(static_cast<double>(n) + 0.5, period) < period / 2 ? 0.25f : -0.25f;
      },
      naiveBelow, naiveAbove);
  std::printf(
      "Aliases of the %d level-screen pitches (%d to %d Hz), relative to the fundamental:\n",
      795 - 216 + 1, static_cast<int>(std::lround(static_cast<double>(pitClockHz) / 795)),
      static_cast<int>(std::lround(static_cast<double>(pitClockHz) / 216)));
  const auto line = [](const char* what, const Worst& w, const Worst& naive) {
    std::printf(
        "  %s %6.1f dB (at %.0f Hz, pitch %.0f Hz); reference, naive square wave: %6.1f dB\n", what,
        w.db, w.hz, static_cast<double>(pitClockHz) / w.divisor, naive.db);
  };
  line("worst below 20 kHz:          ", below, naiveBelow);
  line("worst from 20 kHz to Nyquist:", above, naiveAbove);
  return 0;
}
