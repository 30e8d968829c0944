#pragma once
// The speaker's sound as samples: square waves of 1,193,182 / divisor Hz, each lasting a whole
// number of player steps (2048 / 1,193,182 s), band-limited so that high pitches do not alias.
//
// The schedule (tone_schedule.h) says what plays: tones end to end in runs, runs at sample
// positions of their own, cuts. The synthesis here turns it into samples. Each run fades in and
// out over a millisecond and a half, so nothing clicks where it starts or stops; between runs
// the output is exactly zero.
//
// Pure: no clock, no device, no allocation after initToneRenderer. One thread at a time.
#include <array>
#include <cstdint>

#include "host/sound/tone_schedule.h"

inline constexpr int toneKernelHalf = 24;     // taps on each side of an edge
inline constexpr int toneKernelPhases = 512;  // an edge's position is kept to 1/512 sample
inline constexpr int toneRingFrames = 1024;   // must exceed renderChunk + 2 * toneKernelHalf + 2
inline constexpr int toneLookahead = toneKernelHalf + 1;  // samples synthesized ahead of the output
inline constexpr float toneAmplitude = 0.25f;             // of full scale
inline constexpr double toneFadeSeconds = 0.0015;
// How far a run may fall behind the clock before it is cut to catch up: more than the jitter of
// any output's pace, less than a listener hears as late.
inline constexpr double toneMaxLagSeconds = 0.05;

// Where the synthesis is. A run is a stretch of tones laid end to end; inside it, a stretch of
// audible tones is sounding (a segment: faded in at its start, out at its end).
enum class SynthState : std::uint8_t {
  Idle,        // no run in progress: the output is the rings' leftovers, then zeros
  Silent,      // a run is in progress, its current tone beyond hearing
  Sounding,    // a segment sounds; what follows its current tone is not settled yet
  Continuing,  // settled: the next tone of the run follows at full level
  FadingOut,   // settled: the sound fades out to fadeEnd (the run's end, or a cut)
};

// The synthesis: the run in progress, its edges, and the rings it writes ahead of the output.
struct ToneSynth {
  int sampleRate = 48000;
  int fadeFrames = 72;
  std::uint16_t minAudibleDivisor = 0;  // below this the pitch is beyond hearing: silent

  SynthState state = SynthState::Idle;
  std::int64_t frontier = 0;  // the next sample to synthesize (toneLookahead ahead of the output)
  std::int64_t outPosition = 0;  // the next sample to output
  std::int64_t runOrigin = 0;    // the run's start, in 1/toneKernelPhases samples
  // The current tone's end, in half timer periods from the run's start, and in
  // 1/toneKernelPhases samples.
  std::int64_t toneEndHalfClocks = 0;
  std::int64_t toneEnd = 0;
  std::uint16_t divisor = 0;
  std::int64_t nextEdge = 0;           // in 1/toneKernelPhases samples
  std::int64_t nextEdgeRemainder = 0;  // of its conversion from half clocks
  float level = 0.0f;                  // the wave's value after the last edge: +-amplitude, or 0
  std::int64_t segmentStart = 0;       // first sample of the fade-in
  std::int64_t fadeEnd = 0;            // FadingOut: the first silent sample
  std::int64_t nextRunFrom = 0;        // a new run begins no earlier than this sample
  std::int64_t busyUntil = -1;         // last sample that the rings may hold anything for

  // The naive wave's steps and the band-limiting residue, per sample.
  float naive = 0.0f;
  std::array<float, toneRingFrames> steps{};
  std::array<float, toneRingFrames> residue{};
  std::array<float, toneRingFrames> gain{};
};

struct ToneRenderer {
  ToneSchedule schedule;
  ToneSynth synth;
  double queuedEnd = 0.0;  // the sample at which everything queued so far ends
};

void initToneRenderer(ToneRenderer& r, int sampleRate);

// Samples of a number of player steps at the renderer's rate (fractional).
double stepsToSamples(const ToneRenderer& r, double steps);

// Queues a tone. continuesRun: it follows the tone queued last, end to end, if that one's run
// is still open; otherwise it begins a new run at startSample, or when the run before ends,
// whichever is later, and never in the past.
void queueTone(ToneRenderer& r, bool continuesRun, std::int64_t startSample, std::uint16_t steps,
               std::uint16_t divisor);

// Cuts off at a sample whatever has been queued so far: the sound fades out from there, the
// tones not begun are dropped. Tones queued afterwards play.
void cutTones(ToneRenderer& r, std::int64_t atSample);

// A run laid end to end goes on where its last tone ends, however late that has become: an
// output that started long after its first tone was queued (a browser slow to resume its audio
// context) leaves the whole run that far behind. Given the sample at which the clock puts the
// next tone, this cuts the run off there if it ends more than toneMaxLagSeconds later; true
// when it did, and the tone is then to begin a run of its own at that sample. (Not for a
// device whose pace merely wavers, such as SDL's disk driver on a busy machine: each of its
// callbacks places runs by the clock afresh, and a cut there would only break the sound.)
bool catchUpTones(ToneRenderer& r, std::int64_t clockSample);

// The next frames of output, mono, in -1..1.
void renderTones(ToneRenderer& r, float* out, int frames);

// Nothing sounds or is queued, and the output is exact zeros from here on.
bool toneRendererQuiet(const ToneRenderer& r);
