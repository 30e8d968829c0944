#include "host/sound/tone_render.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/host.h"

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
constexpr std::int64_t halfClocksPerSecond = 2 * pitClockHz;
constexpr std::int64_t halfClocksPerStep = 2 * stepPeriods;
constexpr int renderChunk = 256;
constexpr std::int64_t never = INT64_MAX;
constexpr double audibleLimit = 0.45;  // of the sample rate: higher pitches are rendered silent

static_assert((toneRingFrames & (toneRingFrames - 1)) == 0);
static_assert(toneRingFrames > renderChunk + 2 * toneKernelHalf + 2);

// Residues of the band-limited step: row p for an edge p/phases of a sample after a sample
// position i, entry j for sample i - toneKernelHalf + 1 + j. A row is three whole cache lines.
struct alignas(64) StepTable {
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
    // Kaiser-windowed sinc: cut at 0.455 of the sample rate and 60 dB down from 0.5 on, so that
    // no harmonic above half the sample rate folds back louder than that.
    constexpr double cutoff = 0.455;
    constexpr double beta = 6.0;
    const double half = toneKernelHalf;
    const double i0Beta = besselI0(beta);
    auto impulse = [&](double x) {
      const double u = x / half;
      if (u <= -1.0 || u >= 1.0) return 0.0;
      const double window = besselI0(beta * std::sqrt(1.0 - u * u)) / i0Beta;
      const double sinc =
          x == 0.0 ? 2.0 * cutoff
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

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// A position inside the current run, in 1/phases samples (rounded to the nearest), and the
// remainder of that division, for stepping on from there exactly.
std::int64_t runPosition(const ToneSynth& s, std::int64_t halfClocks,
                         std::int64_t* remainder = nullptr) {
  const __int128 scaled =
      static_cast<__int128>(halfClocks) * s.sampleRate * phases + halfClocksPerSecond / 2;
  if (remainder) *remainder = static_cast<std::int64_t>(scaled % halfClocksPerSecond);
  return s.runOrigin + static_cast<std::int64_t>(scaled / halfClocksPerSecond);
}

// The next edge, one half period on, without a wide division per edge.
void advanceEdge(ToneSynth& s) {
  const std::int64_t scaled = static_cast<std::int64_t>(s.divisor) * s.sampleRate * phases;
  s.nextEdge += scaled / halfClocksPerSecond;
  s.nextEdgeRemainder += scaled % halfClocksPerSecond;
  if (s.nextEdgeRemainder >= halfClocksPerSecond) {
    s.nextEdgeRemainder -= halfClocksPerSecond;
    ++s.nextEdge;
  }
}

void emitEdge(ToneSynth& s, std::int64_t at, float delta) {
  const std::int64_t i = at / phases;
  const int p = static_cast<int>(at % phases);
  s.steps[slot(p == 0 ? i : i + 1)] += delta;
  const auto& row = stepTable().residue[static_cast<std::size_t>(p)];
  const std::int64_t first = i - toneKernelHalf + 1;
  if (first >= s.outPosition && slot(first) + kernelTaps <= toneRingFrames) {
    float* to = s.residue.data() + slot(first);
    for (int j = 0; j < kernelTaps; ++j) to[j] += delta * row[static_cast<std::size_t>(j)];
  } else {  // wrapping round the ring, or at the very start of the stream
    for (int j = 0; j < kernelTaps; ++j) {
      const std::int64_t n = first + j;
      if (n >= s.outPosition) s.residue[slot(n)] += delta * row[static_cast<std::size_t>(j)];
    }
  }
  s.busyUntil = std::max(s.busyUntil, i + toneKernelHalf);
}

bool running(const ToneSynth& s) { return s.state != SynthState::Idle; }
bool inSegment(const ToneSynth& s) { return running(s) && s.state != SynthState::Silent; }
bool audible(const ToneSynth& s, std::uint16_t divisor) { return divisor >= s.minAudibleDivisor; }

// The run's next tone becomes the current one; what follows it is not settled yet.
void loadTone(ToneSynth& s, const ScheduledTone& t) {
  s.divisor = t.divisor;
  s.toneEndHalfClocks += static_cast<std::int64_t>(t.steps) * halfClocksPerStep;
  s.toneEnd = runPosition(s, s.toneEndHalfClocks);
  if (inSegment(s)) s.state = SynthState::Sounding;
}

void startSegment(ToneSynth& s, std::int64_t at, std::int64_t atHalfClocks) {
  emitEdge(s, at, toneAmplitude);
  s.level = toneAmplitude;
  s.nextEdge = runPosition(s, atHalfClocks + s.divisor, &s.nextEdgeRemainder);
  s.state = SynthState::Sounding;
  s.segmentStart = ceilDiv(at, phases);
}

void endSegment(ToneSynth& s, std::int64_t at) {
  if (s.level != 0.0f) emitEdge(s, at, -s.level);
  s.level = 0.0f;
  s.state = SynthState::Silent;
}

void beginRun(ToneSynth& s, std::int64_t sample, const ScheduledTone& t) {
  s.state = SynthState::Silent;
  s.runOrigin = sample * phases;
  s.toneEndHalfClocks = 0;
  loadTone(s, t);
  if (audible(s, s.divisor)) startSegment(s, s.runOrigin, 0);
}

// The current tone has reached its end: the next one of the run follows, or the run ends.
void toneBoundary(ToneRenderer& r) {
  ToneSynth& s = r.synth;
  const std::int64_t at = s.toneEnd;
  if (continuationWaiting(r.schedule)) {
    const bool wasSounding = inSegment(s);
    const std::int64_t atHalfClocks = s.toneEndHalfClocks;
    loadTone(s, takeTone(r.schedule));
    const bool nowAudible = audible(s, s.divisor);
    if (wasSounding && !nowAudible) endSegment(s, at);
    if (!wasSounding && nowAudible) startSegment(s, at, atHalfClocks);
    return;
  }
  endSegment(s, at);
  s.state = SynthState::Idle;
  s.nextRunFrom = ceilDiv(at, phases);
  closeRun(r.schedule);
}

// Once the output is within a fade of the sounding tone's end, settle what follows it: a
// sounding tone of the same run goes on at full level; anything else fades out to the end.
void decideEnd(ToneRenderer& r, std::int64_t n) {
  ToneSynth& s = r.synth;
  if (s.state != SynthState::Sounding) return;
  const std::int64_t end = ceilDiv(s.toneEnd, phases);
  if (end - n > s.fadeFrames) return;
  if (continuationWaiting(r.schedule)) {
    if (audible(s, nextTone(r.schedule).divisor)) {
      s.state = SynthState::Continuing;
      return;
    }
  } else {
    closeRun(r.schedule);  // too late to follow this tone end to end
  }
  s.state = SynthState::FadingOut;
  s.fadeEnd = end;
}

// A cut has come at sample n: whatever sounds fades out from there.
void applyCut(ToneSynth& s, std::int64_t n) {
  if (!running(s)) return;
  if (!inSegment(s)) {
    s.state = SynthState::Idle;
    s.nextRunFrom = n;
    return;
  }
  const std::int64_t end = n + s.fadeFrames;
  if (s.state == SynthState::FadingOut && s.fadeEnd <= end) return;  // already, sooner
  s.state = SynthState::FadingOut;
  s.fadeEnd = end;
  s.toneEnd = end * phases;  // the wave goes on at its pitch while it fades
}

float ramp(const ToneSynth& s, std::int64_t k) {
  return static_cast<float>(
      0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(k) / (s.fadeFrames + 1)));
}

float gainAt(const ToneSynth& s, std::int64_t n) {
  if (!inSegment(s)) return 0.0f;
  float g = 1.0f;
  const std::int64_t in = n - s.segmentStart;
  if (in < s.fadeFrames) g = ramp(s, in + 1);
  if (s.state == SynthState::FadingOut) {
    const std::int64_t left = s.fadeEnd - n;
    if (left <= s.fadeFrames) g = std::min(g, ramp(s, left));
  }
  return g;
}

// Everything that happens up to and at sample n (edges at times up to n itself), then the
// sample's gain.
void synthesize(ToneRenderer& r, std::int64_t n) {
  ToneSynth& s = r.synth;
  ToneSchedule& q = r.schedule;
  if (takeDueCut(q, n)) applyCut(s, n);
  const std::int64_t limit = n * phases;
  for (;;) {
    if (!running(s)) {
      if (!tonesWaiting(q)) break;
      if (std::max(nextTone(q).startSample, s.nextRunFrom) > n) break;
      beginRun(s, n, takeTone(q));
      continue;
    }
    const std::int64_t edge = inSegment(s) ? s.nextEdge : never;
    if (edge < s.toneEnd) {
      if (edge > limit) break;
      emitEdge(s, edge, -2.0f * s.level);
      s.level = -s.level;
      advanceEdge(s);
      continue;
    }
    if (s.toneEnd > limit) break;
    toneBoundary(r);
  }
  decideEnd(r, n);
  const float g = gainAt(s, n);
  s.gain[slot(n)] = g;
  if (g != 0.0f) s.busyUntil = std::max(s.busyUntil, n);
  s.frontier = n + 1;
}

// The first sample after n at which anything can happen or the gain can change, as long as
// nothing is queued or cut meanwhile.
std::int64_t nextChange(const ToneRenderer& r, std::int64_t n) {
  const ToneSynth& s = r.synth;
  const ToneSchedule& q = r.schedule;
  std::int64_t e = q.cutPending ? q.cutSample : never;
  if (!running(s)) {
    if (tonesWaiting(q)) e = std::min(e, std::max(nextTone(q).startSample, s.nextRunFrom));
    return e;
  }
  e = std::min(e, ceilDiv(inSegment(s) ? std::min(s.toneEnd, s.nextEdge) : s.toneEnd, phases));
  if (inSegment(s)) {
    if (n + 1 - s.segmentStart < s.fadeFrames) return n + 1;  // fading in
    if (s.state == SynthState::Sounding) e = std::min(e, ceilDiv(s.toneEnd, phases) - s.fadeFrames);
    if (s.state == SynthState::FadingOut) {
      if (s.fadeEnd - (n + 1) <= s.fadeFrames) return n + 1;  // fading out
      e = std::min(e, s.fadeEnd - s.fadeFrames);
    }
  }
  return e;
}

// Synthesizes up to a sample: one at a time where things happen, stretches in one go between.
void synthesizeTo(ToneRenderer& r, std::int64_t target) {
  ToneSynth& s = r.synth;
  while (s.frontier < target) {
    const std::int64_t n = s.frontier;
    synthesize(r, n);
    const std::int64_t e = std::min(nextChange(r, n), target);
    if (e <= n + 1) continue;
    const float g = gainAt(s, n + 1);
    float* gain = s.gain.data();
    for (std::int64_t m = n + 1; m < e; ++m) gain[slot(m)] = g;
    if (g != 0.0f) s.busyUntil = std::max(s.busyUntil, e - 1);
    s.frontier = e;
  }
}

// Asks for the table's rows that the sounding tone's edges up to sample `until` will read, all
// at once. A device's callback comes after a sleep in which the caches went cold: the rows,
// one per edge and each at a place of its own, would otherwise be fetched from memory one edge
// after another.
void prefetchRows(const ToneSynth& s, std::int64_t until) {
  if (!inSegment(s)) return;
  // The edges as advanceEdge steps them, exactly: a row a few phases off is another row.
  const std::int64_t scaled = static_cast<std::int64_t>(s.divisor) * s.sampleRate * phases;
  const std::int64_t whole = scaled / halfClocksPerSecond, part = scaled % halfClocksPerSecond;
  const std::int64_t end = std::min(s.toneEnd, until * phases);
  const StepTable& table = stepTable();
  std::int64_t at = s.nextEdge, remainder = s.nextEdgeRemainder;
  while (at < end) {
    const float* row = table.residue[static_cast<std::size_t>(at % phases)].data();
    __builtin_prefetch(row);
    __builtin_prefetch(row + 16);
    __builtin_prefetch(row + 32);
    at += whole;
    remainder += part;
    if (remainder >= halfClocksPerSecond) {
      remainder -= halfClocksPerSecond;
      ++at;
    }
  }
}

}  // namespace

void initToneRenderer(ToneRenderer& r, int sampleRate) {
  r = ToneRenderer{};
  ToneSynth& s = r.synth;
  s.sampleRate = sampleRate;
  s.fadeFrames = std::max(1, static_cast<int>(std::lround(toneFadeSeconds * sampleRate)));
  const double lowest = static_cast<double>(pitClockHz) / (audibleLimit * sampleRate);
  s.minAudibleDivisor = static_cast<std::uint16_t>(std::min(65535.0, std::floor(lowest) + 1.0));
  (void)stepTable();  // built here, not in the first callback
}

double stepsToSamples(const ToneRenderer& r, double steps) {
  return steps * static_cast<double>(stepPeriods) * r.synth.sampleRate /
         static_cast<double>(pitClockHz);
}

void queueTone(ToneRenderer& r, bool continuesRun, std::int64_t startSample, std::uint16_t steps,
               std::uint16_t divisor) {
  const bool follows = continuesRun && r.schedule.runOpen;
  if (!scheduleTone(r.schedule, continuesRun, startSample, r.synth.frontier, steps, divisor))
    return;
  // Where it will end: after the tone before, or from its own start, but not before what is
  // queued ends nor in the past.
  const double start = follows ? r.queuedEnd
                               : std::max({static_cast<double>(startSample),
                                           static_cast<double>(r.synth.frontier), r.queuedEnd});
  r.queuedEnd = start + stepsToSamples(r, steps);
}

void cutTones(ToneRenderer& r, std::int64_t atSample) {
  scheduleCut(r.schedule, atSample, r.synth.frontier);
  const double cut = static_cast<double>(std::max(atSample, r.synth.frontier) + r.synth.fadeFrames);
  r.queuedEnd = std::min(r.queuedEnd, cut);
}

bool catchUpTones(ToneRenderer& r, std::int64_t clockSample) {
  if (!r.schedule.runOpen) return false;
  const double lag = r.queuedEnd - static_cast<double>(clockSample);
  if (lag <= toneMaxLagSeconds * r.synth.sampleRate) return false;
  cutTones(r, clockSample);
  return true;
}

void renderTones(ToneRenderer& r, float* out, int frames) {
  ToneSynth& s = r.synth;
  prefetchRows(s, s.outPosition + frames + toneLookahead);
  while (frames > 0) {
    const int m = std::min(frames, renderChunk);
    if (toneRendererQuiet(r)) {
      std::fill(out, out + m, 0.0f);
      s.outPosition += m;
      s.frontier = std::max(s.frontier, s.outPosition);
    } else {
      const std::int64_t target = s.outPosition + m + toneLookahead;
      synthesizeTo(r, target);
      float naive =
          s.naive;  // kept local: `out` might alias the renderer as far as the compiler knows
      const std::int64_t from = s.outPosition;
      for (int k = 0; k < m; ++k) {
        const std::size_t i = slot(from + k);
        naive += s.steps[i];
        const float g = s.gain[i];
        out[k] = g == 0.0f ? 0.0f : g * (naive + s.residue[i]);
        s.steps[i] = 0.0f;
        s.residue[i] = 0.0f;
        s.gain[i] = 0.0f;
      }
      s.naive = naive;
      s.outPosition = from + m;
    }
    out += m;
    frames -= m;
  }
}

bool toneRendererQuiet(const ToneRenderer& r) {
  const ToneSynth& s = r.synth;
  return !running(s) && !tonesWaiting(r.schedule) && !r.schedule.cutPending &&
         s.busyUntil < s.outPosition;
}
