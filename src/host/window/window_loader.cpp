// The program's window: the front end in the SDL module (native/sdl_module.h), opened as the
// window starts. Without the module there is no window, said in one line.
#include <cstdio>
#include <string>

#include "host/native/sdl_module.h"
#include "host/window/window_host.h"

namespace windowhost {

int run(const char* name, const std::string& fontPath, ProgramExit (*body)()) {
  std::string error;
  const SdlModule* module = native::openSdlModule(error);
  if (!module) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", name, error.c_str());
    return 1;
  }
  // The window starts and stops the module's speaker itself.
  native::useSpeaker(module);
  const int status = module->runWindow(name, fontPath.c_str(), body);
  native::useSpeaker(nullptr);
  return status;
}

}  // namespace windowhost
