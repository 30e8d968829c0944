#pragma once
// The speaker's sound as samples: square waves of 1,193,182 / divisor Hz, each lasting a whole
// number of player steps (2048 / 1,193,182 s), band-limited so that high pitches do not alias.
//
// A schedule is a queue of tones. A tone either follows the tone queued before it end to end
// (the same run: no gap, the wave's phase carried on) or begins a new run at a sample position
// of its own. Each run fades in and out over a millisecond and a half, so nothing clicks where
// it starts or stops; between runs the output is exactly zero.
//
// Pure: no clock, no device, no allocation after initToneRenderer. One thread at a time.
#include <array>
#include <cstdint>

inline constexpr int toneKernelHalf = 16;        // taps on each side of an edge
inline constexpr int toneKernelPhases = 512;     // an edge's position is kept to 1/512 sample
inline constexpr int toneRingFrames = 1024;      // must exceed renderChunk + 2 * toneKernelHalf + 2
inline constexpr int toneQueueCapacity = 64;
inline constexpr float toneAmplitude = 0.25f;    // of full scale

struct RendererTone {
  std::int64_t startSample = 0;  // where a new run begins (no earlier than this)
  std::uint16_t steps = 0;
  std::uint16_t divisor = 0;
  bool newRun = true;
  std::uint32_t generation = 0;  // which cut (cutTones) drops it
};

struct ToneRenderer {
  int sampleRate = 48000;
  int fadeFrames = 72;
  std::uint16_t minAudibleDivisor = 0;  // below this the pitch is beyond hearing: silent

  // Tones queued and not begun, oldest first.
  std::array<RendererTone, toneQueueCapacity> queue{};
  int queueHead = 0;
  int queueCount = 0;
  bool runOpen = false;  // the last tone queued may still be followed end to end
  std::uint32_t generation = 0;

  // A cut waiting for its sample.
  bool cutPending = false;
  std::int64_t cutSample = 0;
  std::uint32_t cutGeneration = 0;

  // Synthesis: runs ahead of the output by toneKernelHalf + 1 samples.
  std::int64_t frontier = 0;     // the next sample to synthesize
  std::int64_t outPosition = 0;  // the next sample to output
  bool running = false;          // a run is in progress: its current tone follows
  std::int64_t runOrigin = 0;    // the run's start, in 1/toneKernelPhases samples
  std::int64_t toneEndHalfClocks = 0;  // the current tone's end, in half timer periods from the start
  std::int64_t toneEnd = 0;            // the same, in 1/toneKernelPhases samples
  std::uint16_t divisor = 0;
  bool audible = false;
  std::int64_t nextEdge = 0;            // in 1/toneKernelPhases samples
  std::int64_t nextEdgeRemainder = 0;   // of its conversion from half clocks
  float level = 0.0f;            // the wave's value after the last edge: +-amplitude, or 0
  bool inSegment = false;        // sounding (an audible stretch of the run)
  std::int64_t segmentStart = 0; // first sample of the fade-in
  bool endDecided = false;       // what follows the current tone is settled
  bool followerClaimed = false;  // ... and it is the next tone of the queue, end to end
  std::int64_t fadeEnd = 0;      // with endDecided and the sound ending: first silent sample
  bool fading = false;
  std::int64_t nextRunFrom = 0;  // a new run begins no earlier than this sample
  std::int64_t busyUntil = -1;   // last sample that the rings may hold anything for

  // Output side: the naive wave's steps and the band-limiting residue, per sample.
  float naive = 0.0f;
  std::array<float, toneRingFrames> steps{};
  std::array<float, toneRingFrames> residue{};
  std::array<float, toneRingFrames> gain{};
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

// The next frames of output, mono, in -1..1.
void renderTones(ToneRenderer& r, float* out, int frames);

// Nothing sounds or is queued, and the output is exact zeros from here on.
bool toneRendererQuiet(const ToneRenderer& r);
