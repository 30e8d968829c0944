// The SDL module (host/native/sdl_module.h): the window front end and the speaker on the sound
// device, with SDL and the libraries it brings, loaded by the program only when one of them
// starts.
#include <string>

#include "host/native/sdl_module.h"
#include "host/sound/sound.h"
#include "host/sound/speaker.h"
#include "host/sound/speaker_probe.h"
#include "host/window/window_host.h"

namespace {

const SdlModuleHost* program = nullptr;

int runWindow(const char* name, const char* fontPath, ProgramExit (*body)()) {
  return windowhost::run(name, fontPath, body);
}

// The terminal's speaker, in the environment the program prepared.
void speakerStart(const SpeakerEnvironment* environment) {
  speaker::startInEnvironment(environment->privatePlace, environment->chooseQueue);
}

const SdlModule table{runWindow,           speakerStart,         speaker::stopInEnvironment,
                      speaker::deviceOpen, speaker::deviceAwake, host::toneQueued,
                      host::toneSilence,   speaker::pace};

}  // namespace

// The window hands its table to the program's seam.
void native::useFrontEnd(const FrontEnd* frontEnd) { program->useFrontEnd(frontEnd); }

extern "C" __attribute__((visibility("default"))) const SdlModule* zeltran_sdl_module(
    int version, const SdlModuleHost* host) {
  if (version != sdlModuleVersion || !host) return nullptr;
  program = host;
  return &table;
}
