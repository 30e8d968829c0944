#pragma once
// The speaker's sound, from what the game asks for to the device, as one pipeline. Each stage is
// a header of its own, in the order a tone passes through them:
//
//   1. What the game asks for: host::toneQueued (host.h), a tone of whole player steps placed on
//      the game's timeline, with the PC timer's divisor as its pitch; host::toneSilence, a cut.
//   2. The heard runs (heard_runs.h): where the listener hears each tone, end to end with the
//      one before when the game asked for it soon enough, or as a run of its own at its moment
//      on the clock. Pure; the simulated host's tone log uses it too.
//   3. The schedule (tone_schedule.h): the tones in the order queued, each following the one
//      before or starting a run at a sample position, and the cuts that drop them. Pure.
//   4. The band-limited synthesis (tone_render.h): the schedule rendered as samples of a square
//      wave without aliasing, faded in and out at the ends of each run. Pure.
//   5. The device: on the native host SDL's audio on a thread of its own (speaker.h,
//      sdl_speaker.cpp), which turns a run's moment into a sample position a lead behind the
//      clock (as long as the game's late wakes need, LateWakes in heard_runs.h); in the
//      browser an AudioWorklet running stages 3 and 4 as a small WebAssembly module
//      (browser/speaker_module.cpp, browser/speaker-worklet.js).
//
// Stages 2 to 4 take no clock and no device of their own, so tests drive them sample by sample.
#include "host/host.h"
#include "host/sound/heard_runs.h"
#include "host/sound/speaker.h"
#include "host/sound/tone_render.h"
#include "host/sound/tone_schedule.h"
