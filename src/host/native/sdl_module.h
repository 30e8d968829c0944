#pragma once
// The native program's parts that need SDL, the window front end and the speaker on the sound
// device, are a module of their own (zeltran-sdl.so), opened only when one of them starts, so
// that a game in a terminal maps none of SDL's many libraries before its first frame. The
// program reaches the module through one plain table, and hands it the one call of its own
// that the module needs.
#include <cstdint>
#include <string>

#include "host/native/front_end.h"
#include "host/program_exit.h"

// What the program gives the module.
struct SdlModuleHost {
  void (*useFrontEnd)(const FrontEnd* frontEnd);  // native::useFrontEnd
};

// How the speaker's stream has kept its pace (speaker_probe.h), for benchmarks.
struct SpeakerPace {
  std::uint64_t lateCallbacks = 0;
  double longestGapMs = 0;
  std::uint64_t dryOpens = 0;
  double dryMs = 0;
};

// The sound libraries' environment, which the program prepares on its main thread before it
// starts the thread that opens the module (host/sound/sound_environment.h): what the speaker
// needs to know of it.
struct SpeakerEnvironment {
  const char* privatePlace = "";  // the sound client's private directory, or empty
  bool chooseQueue = false;       // PULSE_LATENCY_MSEC is the speaker's to set at each open
};

// What the module offers: the window front end (windowhost::run) and the speaker (speaker.h,
// speaker_probe.h, and the seam's tone calls). The speaker sets no variable of the environment
// that does not exist yet; speakerStop's false: its thread could not be waited for, and may
// read the environment until the process ends.
struct SdlModule {
  int (*runWindow)(const char* name, const char* fontPath, ProgramExit (*body)());
  void (*speakerStart)(const SpeakerEnvironment* environment);
  bool (*speakerStop)();
  bool (*deviceOpen)();
  bool (*deviceAwake)();
  void (*toneQueued)(std::int64_t runStart, std::int64_t beginStep, std::uint16_t steps,
                     std::uint16_t divisor);
  void (*toneSilence)();
  SpeakerPace (*speakerPace)();
};

// The module's one exported function: its table, or nullptr when `version` is not the one it
// was built with (a module left from another build). Raised whenever either table changes.
inline constexpr int sdlModuleVersion = 3;
inline constexpr char sdlModuleEntry[] = "zeltran_sdl_module";
inline constexpr char sdlModuleFile[] = "zeltran-sdl.so";
extern "C" const SdlModule* zeltran_sdl_module(int version, const SdlModuleHost* program);

namespace native {

// Opens the module, the first time it is asked for (from any thread; a second caller waits
// for the first). It is looked for beside the program (a build tree), then where the
// installation keeps it, relative to the program's own place. nullptr when it cannot be
// opened, with the reason in one line (the same at every call).
const SdlModule* openSdlModule(std::string& error);

// The module whose speaker the seam's tone calls reach from now on; nullptr: none (the tones
// go nowhere, the game keeps its pace).
void useSpeaker(const SdlModule* module);

}  // namespace native
