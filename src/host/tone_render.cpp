#include "host/tone_render.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// How it works. The naive square wave jumps between +A and -A at its edges. Each edge is also
// given the residue of a band-limited step (a windowed sinc integrated, minus the ideal step),
// spread over toneKernelHalf samples on each side of it; naive wave plus residues is the square
// wave low-passed just below half the sample rate and then sampled, so harmonics above that
// do not fold back. Because the residue of an edge reaches before the edge, synthesis runs
// toneKernelHalf + 1 samples ahead of the output, into small rings.
//
// Times inside a run are counted exactly in half periods of the 1,193,182 Hz timer ("half
// clocks") from the run's start and converted to sample positions in 1/toneKernelPhases of a
// sample, so a tone's length never drifts, whatever the run's length. A tone's edges come every
// `divisor` half clocks; when the pitch changes the edge in progress keeps its time and the
// following ones take the new spacing, so the wave goes on without a jump.

namespace {

constexpr int kernelTaps = 2 * toneKernelHalf;
constexpr int phases = toneKernelPhases;
constexpr std::int64_t halfClocksPerSecond = 2 * 1193182;
constexpr std::int64_t halfClocksPerStep = 2 * 2048;
constexpr int lookahead = toneKernelHalf + 1;
constexpr int renderChunk = 256;
constexpr std::int64_t never = INT64_MAX;
constexpr double fadeSeconds = 0.0015;
constexpr double audibleLimit = 0.45;  // of the sample rate: higher pitches are rendered silent

static_assert((toneRingFrames & (toneRingFrames - 1)) == 0);
static_assert(toneRingFrames > renderChunk + 2 * toneKernelHalf + 2);

// Residues of the band-limited step: row p for an edge p/phases of a sample after a sample
// position i, entry j for sample i - toneKernelHalf + 1 + j.
struct StepTable {
  std::array<std::array<float, kernelTaps>, phases> residue;
};

double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 64; ++k) {
    const double f = x / (2.0 * k);
    term *= f * f;
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return sum;
}

const StepTable& stepTable() {
  static const StepTable table = [] {
    // Kaiser-windowed sinc: cut at 0.49 of the sample rate, about 60 dB down from 0.55 on.
    constexpr double cutoff = 0.49;
    constexpr double beta = 6.0;
    const double half = toneKernelHalf;
    const double i0Beta = besselI0(beta);
    auto impulse = [&](double x) {
      const double u = x / half;
      if (u <= -1.0 || u >= 1.0) return 0.0;
      const double window = besselI0(beta * std::sqrt(1.0 - u * u)) / i0Beta;
      const double sinc = x == 0.0 ? 2.0 * cutoff
                                   : std::sin(2.0 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
      return sinc * window;
    };
    // The integral from -half on a grid of 1/phases (Simpson on each interval), normalised so
    // that the step is exactly 0 at -half and 1 at +half.
    const int points = 2 * toneKernelHalf * phases;
    std::vector<double> integral(static_cast<std::size_t>(points) + 1, 0.0);
    for (int k = 0; k < points; ++k) {
      const double x = -half + static_cast<double>(k) / phases;
      const double dx = 1.0 / phases;
      integral[static_cast<std::size_t>(k) + 1] =
          integral[static_cast<std::size_t>(k)] +
          (impulse(x) + 4.0 * impulse(x + dx / 2) + impulse(x + dx)) * dx / 6.0;
    }
    const double total = integral.back();
    StepTable t;
    for (int p = 0; p < phases; ++p) {
      for (int j = 0; j < kernelTaps; ++j) {
        const int k = (j + 1) * phases - p;  // grid index of x = j - half + 1 - p / phases
        const double ideal = k >= toneKernelHalf * phases ? 1.0 : 0.0;
        t.residue[static_cast<std::size_t>(p)][static_cast<std::size_t>(j)] =
            static_cast<float>(integral[static_cast<std::size_t>(k)] / total - ideal);
      }
    }
    return t;
  }();
  return table;
}

std::size_t slot(std::int64_t sample) {
  return static_cast<std::size_t>(sample & (toneRingFrames - 1));
}

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

const RendererTone& front(const ToneRenderer& r) {
  return r.queue[static_cast<std::size_t>(r.queueHead)];
}

RendererTone pop(ToneRenderer& r) {
  const RendererTone t = front(r);
  r.queueHead = (r.queueHead + 1) % toneQueueCapacity;
  --r.queueCount;
  return t;
}

bool continuationQueued(const ToneRenderer& r) { return r.queueCount > 0 && !front(r).newRun; }

// A position inside the current run, in 1/phases samples (rounded to the nearest), and the
// remainder of that division, for stepping on from there exactly.
std::int64_t runPosition(const ToneRenderer& r, std::int64_t halfClocks, std::int64_t* remainder = nullptr) {
  const __int128 scaled = static_cast<__int128>(halfClocks) * r.sampleRate * phases + halfClocksPerSecond / 2;
  if (remainder) *remainder = static_cast<std::int64_t>(scaled % halfClocksPerSecond);
  return r.runOrigin + static_cast<std::int64_t>(scaled / halfClocksPerSecond);
}

// The next edge, one half period on, without a wide division per edge.
void advanceEdge(ToneRenderer& r) {
  const std::int64_t scaled = static_cast<std::int64_t>(r.divisor) * r.sampleRate * phases;
  r.nextEdge += scaled / halfClocksPerSecond;
  r.nextEdgeRemainder += scaled % halfClocksPerSecond;
  if (r.nextEdgeRemainder >= halfClocksPerSecond) {
    r.nextEdgeRemainder -= halfClocksPerSecond;
    ++r.nextEdge;
  }
}

void emitEdge(ToneRenderer& r, std::int64_t at, float delta) {
  const std::int64_t i = at / phases;
  const int p = static_cast<int>(at % phases);
  r.steps[slot(p == 0 ? i : i + 1)] += delta;
  const auto& row = stepTable().residue[static_cast<std::size_t>(p)];
  const std::int64_t first = i - toneKernelHalf + 1;
  if (first >= r.outPosition && slot(first) + kernelTaps <= toneRingFrames) {
    float* to = r.residue.data() + slot(first);
    for (int j = 0; j < kernelTaps; ++j) to[j] += delta * row[static_cast<std::size_t>(j)];
  } else {  // wrapping round the ring, or at the very start of the stream
    for (int j = 0; j < kernelTaps; ++j) {
      const std::int64_t n = first + j;
      if (n >= r.outPosition) r.residue[slot(n)] += delta * row[static_cast<std::size_t>(j)];
    }
  }
  r.busyUntil = std::max(r.busyUntil, i + toneKernelHalf);
}

void loadTone(ToneRenderer& r, const RendererTone& t) {
  r.divisor = t.divisor;
  r.audible = t.divisor >= r.minAudibleDivisor;
  r.toneEndHalfClocks += static_cast<std::int64_t>(t.steps) * halfClocksPerStep;
  r.toneEnd = runPosition(r, r.toneEndHalfClocks);
  r.endDecided = false;
  r.followerClaimed = false;
  r.fading = false;
}

void startSegment(ToneRenderer& r, std::int64_t at, std::int64_t atHalfClocks) {
  emitEdge(r, at, toneAmplitude);
  r.level = toneAmplitude;
  r.nextEdge = runPosition(r, atHalfClocks + r.divisor, &r.nextEdgeRemainder);
  r.inSegment = true;
  r.segmentStart = ceilDiv(at, phases);
  r.fading = false;
}

void endSegment(ToneRenderer& r, std::int64_t at) {
  if (r.level != 0.0f) emitEdge(r, at, -r.level);
  r.level = 0.0f;
  r.inSegment = false;
  r.fading = false;
}

void beginRun(ToneRenderer& r, std::int64_t sample, const RendererTone& t) {
  r.running = true;
  r.runOrigin = sample * phases;
  r.toneEndHalfClocks = 0;
  loadTone(r, t);
  if (r.audible) startSegment(r, r.runOrigin, 0);
}

// The current tone has reached its end: the next one of the run follows, or the run ends.
void toneBoundary(ToneRenderer& r) {
  const std::int64_t at = r.toneEnd;
  if (continuationQueued(r)) {
    const bool wasSounding = r.inSegment;
    const std::int64_t atHalfClocks = r.toneEndHalfClocks;
    loadTone(r, pop(r));
    if (wasSounding && !r.audible) endSegment(r, at);
    if (!wasSounding && r.audible) startSegment(r, at, atHalfClocks);
    return;
  }
  endSegment(r, at);
  r.running = false;
  r.nextRunFrom = ceilDiv(at, phases);
  if (r.queueCount == 0) r.runOpen = false;
}

// Once the output is within a fade of the sounding tone's end, settle what follows it: a
// sounding tone of the same run goes on at full level; anything else fades out to the end.
void decideEnd(ToneRenderer& r, std::int64_t n) {
  if (!r.running || !r.inSegment || r.endDecided) return;
  const std::int64_t end = ceilDiv(r.toneEnd, phases);
  if (end - n > r.fadeFrames) return;
  r.endDecided = true;
  if (continuationQueued(r)) {
    r.followerClaimed = true;
    if (front(r).divisor >= r.minAudibleDivisor) return;
  } else if (r.queueCount == 0) {
    r.runOpen = false;  // too late to follow this tone end to end
  }
  r.fading = true;
  r.fadeEnd = end;
}

void applyCut(ToneRenderer& r, std::int64_t n) {
  r.cutPending = false;
  while (r.queueCount > 0 && front(r).generation <= r.cutGeneration) pop(r);
  r.followerClaimed = false;
  if (!r.running) return;
  if (!r.inSegment) {
    r.running = false;
    r.nextRunFrom = n;
    return;
  }
  const std::int64_t end = n + r.fadeFrames;
  r.endDecided = true;
  if (r.fading && r.fadeEnd <= end) return;  // already fading out, sooner
  r.fading = true;
  r.fadeEnd = end;
  r.toneEnd = end * phases;  // the wave goes on at its pitch while it fades
}

float ramp(const ToneRenderer& r, std::int64_t k) {
  return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(k) / (r.fadeFrames + 1)));
}

float gainAt(const ToneRenderer& r, std::int64_t n) {
  if (!r.inSegment) return 0.0f;
  float g = 1.0f;
  const std::int64_t in = n - r.segmentStart;
  if (in < r.fadeFrames) g = ramp(r, in + 1);
  if (r.fading) {
    const std::int64_t left = r.fadeEnd - n;
    if (left <= r.fadeFrames) g = std::min(g, ramp(r, left));
  }
  return g;
}

// Everything that happens up to and at sample n (edges at times up to n itself), then the
// sample's gain.
void synthesize(ToneRenderer& r, std::int64_t n) {
  if (r.cutPending && r.cutSample <= n) applyCut(r, n);
  const std::int64_t limit = n * phases;
  for (;;) {
    if (!r.running) {
      if (r.queueCount == 0) break;
      if (std::max(front(r).startSample, r.nextRunFrom) > n) break;
      beginRun(r, n, pop(r));
      continue;
    }
    const std::int64_t edge = r.inSegment ? r.nextEdge : never;
    if (edge < r.toneEnd) {
      if (edge > limit) break;
      emitEdge(r, edge, -2.0f * r.level);
      r.level = -r.level;
      advanceEdge(r);
      continue;
    }
    if (r.toneEnd > limit) break;
    toneBoundary(r);
  }
  decideEnd(r, n);
  const float g = gainAt(r, n);
  r.gain[slot(n)] = g;
  if (g != 0.0f) r.busyUntil = std::max(r.busyUntil, n);
  r.frontier = n + 1;
}

// The first sample after n at which anything can happen or the gain can change, as long as
// nothing is queued or cut meanwhile.
std::int64_t nextChange(const ToneRenderer& r, std::int64_t n) {
  std::int64_t e = r.cutPending ? r.cutSample : never;
  if (!r.running) {
    if (r.queueCount > 0) e = std::min(e, std::max(front(r).startSample, r.nextRunFrom));
    return e;
  }
  e = std::min(e, ceilDiv(r.inSegment ? std::min(r.toneEnd, r.nextEdge) : r.toneEnd, phases));
  if (r.inSegment) {
    if (n + 1 - r.segmentStart < r.fadeFrames) return n + 1;  // fading in
    if (!r.endDecided) e = std::min(e, ceilDiv(r.toneEnd, phases) - r.fadeFrames);
    if (r.fading) {
      if (r.fadeEnd - (n + 1) <= r.fadeFrames) return n + 1;  // fading out
      e = std::min(e, r.fadeEnd - r.fadeFrames);
    }
  }
  return e;
}

// Synthesizes up to a sample: one at a time where things happen, stretches in one go between.
void synthesizeTo(ToneRenderer& r, std::int64_t target) {
  while (r.frontier < target) {
    const std::int64_t n = r.frontier;
    synthesize(r, n);
    const std::int64_t e = std::min(nextChange(r, n), target);
    if (e <= n + 1) continue;
    const float g = gainAt(r, n + 1);
    float* gain = r.gain.data();
    for (std::int64_t m = n + 1; m < e; ++m) gain[slot(m)] = g;
    if (g != 0.0f) r.busyUntil = std::max(r.busyUntil, e - 1);
    r.frontier = e;
  }
}

}  // namespace

void initToneRenderer(ToneRenderer& r, int sampleRate) {
  r = ToneRenderer{};
  r.sampleRate = sampleRate;
  r.fadeFrames = std::max(1, static_cast<int>(std::lround(fadeSeconds * sampleRate)));
  const double lowest = 1193182.0 / (audibleLimit * sampleRate);
  r.minAudibleDivisor = static_cast<std::uint16_t>(std::min(65535.0, std::floor(lowest) + 1.0));
  (void)stepTable();  // built here, not in the first callback
}

double stepsToSamples(const ToneRenderer& r, double steps) {
  return steps * 2048.0 * r.sampleRate / 1193182.0;
}

void queueTone(ToneRenderer& r, bool continuesRun, std::int64_t startSample, std::uint16_t steps,
               std::uint16_t divisor) {
  if (steps == 0 || r.queueCount == toneQueueCapacity) return;
  RendererTone t;
  t.startSample = std::max(startSample, r.frontier);
  t.steps = steps;
  t.divisor = divisor;
  t.newRun = !(continuesRun && r.runOpen);
  t.generation = r.generation;
  r.queue[static_cast<std::size_t>((r.queueHead + r.queueCount) % toneQueueCapacity)] = t;
  ++r.queueCount;
  r.runOpen = true;
}

void cutTones(ToneRenderer& r, std::int64_t atSample) {
  const std::int64_t at = std::max(atSample, r.frontier);
  // Two cuts before the first has come: the earlier moment, for everything before the later.
  r.cutSample = r.cutPending ? std::min(r.cutSample, at) : at;
  r.cutPending = true;
  r.cutGeneration = r.generation;
  ++r.generation;
  r.runOpen = false;
}

void renderTones(ToneRenderer& r, float* out, int frames) {
  while (frames > 0) {
    const int m = std::min(frames, renderChunk);
    if (toneRendererQuiet(r)) {
      std::fill(out, out + m, 0.0f);
      r.outPosition += m;
      r.frontier = std::max(r.frontier, r.outPosition);
    } else {
      const std::int64_t target = r.outPosition + m + lookahead;
      synthesizeTo(r, target);
      float naive = r.naive;  // kept local: `out` might alias the renderer as far as the compiler knows
      const std::int64_t from = r.outPosition;
      for (int k = 0; k < m; ++k) {
        const std::size_t s = slot(from + k);
        naive += r.steps[s];
        const float g = r.gain[s];
        out[k] = g == 0.0f ? 0.0f : g * (naive + r.residue[s]);
        r.steps[s] = 0.0f;
        r.residue[s] = 0.0f;
        r.gain[s] = 0.0f;
      }
      r.naive = naive;
      r.outPosition = from + m;
    }
    out += m;
    frames -= m;
  }
}

bool toneRendererQuiet(const ToneRenderer& r) {
  return !r.running && r.queueCount == 0 && !r.cutPending && r.busyUntil < r.outPosition;
}
