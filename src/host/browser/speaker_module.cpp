// The tone renderer as a small WebAssembly module of its own, with no JavaScript glue, for
// the page's AudioWorklet: it instantiates the module and calls these functions from its
// audio callback. Sample positions travel as doubles (exact up to 2^53).
#include <cstdint>

#include "host/sound/tone_render.h"

namespace {
ToneRenderer renderer;
constexpr int maxFrames = 1024;
float output[maxFrames];
}  // namespace

extern "C" {

__attribute__((export_name("speakerInit"))) void speakerInit(int sampleRate) {
  initToneRenderer(renderer, sampleRate);
}

// Queues a tone; returns 1 when it follows the tone before end to end.
__attribute__((export_name("speakerQueue"))) int speakerQueue(int continuesRun, double startSample,
                                                              int steps, int divisor) {
  const bool follows = continuesRun != 0 && renderer.schedule.runOpen;
  queueTone(renderer, continuesRun != 0, static_cast<std::int64_t>(startSample),
            static_cast<std::uint16_t>(steps), static_cast<std::uint16_t>(divisor));
  return follows ? 1 : 0;
}

// Cuts off a run that has fallen behind the clock (the output started late).
__attribute__((export_name("speakerCatchUp"))) void speakerCatchUp(double clockSample) {
  catchUpTones(renderer, static_cast<std::int64_t>(clockSample));
}

__attribute__((export_name("speakerCut"))) void speakerCut(double atSample) {
  cutTones(renderer, static_cast<std::int64_t>(atSample));
}

// Renders the next frames (at most maxFrames) and returns where they are.
__attribute__((export_name("speakerRender"))) float* speakerRender(int frames) {
  if (frames > maxFrames) frames = maxFrames;
  renderTones(renderer, output, frames);
  return output;
}

// The next sample to be output.
__attribute__((export_name("speakerPosition"))) double speakerPosition() {
  return static_cast<double>(renderer.synth.outPosition);
}

__attribute__((export_name("speakerQuiet"))) int speakerQuiet() {
  return toneRendererQuiet(renderer) ? 1 : 0;
}

}  // extern "C"
