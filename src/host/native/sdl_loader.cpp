// Opening the SDL module (sdl_module.h), and the seam's tone calls handed to its speaker.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "host/host.h"
#include "host/native/sdl_module.h"

#ifndef ZELTRAN_MODULE_DIR
#define ZELTRAN_MODULE_DIR "../lib/zeltran"
#endif

namespace {

std::mutex opening;
bool tried = false;  // under `opening`
const SdlModule* opened = nullptr;
std::string failure;

std::atomic<const SdlModule*> speakerModule{nullptr};

const SdlModuleHost programSide{native::useFrontEnd};

// The directory of the running program, links resolved; empty when it cannot be told.
std::string programDirectory() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = 0;
  std::string dir(path);
  return dir.substr(0, dir.rfind('/'));
}

// Where the module may be: beside the program, then in the installation's place for it.
const SdlModule* tryOpen(std::string& error) {
  const std::string dir = programDirectory();
  if (dir.empty()) {
    error = std::string("cannot find ") + sdlModuleFile + ": the program's own place is unknown";
    return nullptr;
  }
  const std::string places[] = {dir + "/" + sdlModuleFile,
                                dir + "/" ZELTRAN_MODULE_DIR "/" + sdlModuleFile};
  for (const std::string& place : places) {
    if (access(place.c_str(), F_OK) != 0) continue;
    void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      error = why ? why : "cannot open " + place;
      return nullptr;
    }
    using Entry = const SdlModule* (*)(int, const SdlModuleHost*);
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, sdlModuleEntry));
    const SdlModule* module = entry ? entry(sdlModuleVersion, &programSide) : nullptr;
    if (!module) {
      error = place + " is not this program's (from another build?)";
      dlclose(handle);
      return nullptr;
    }
    return module;  // open for the life of the process
  }
  char resolved[PATH_MAX];
  const std::string installed = dir + "/" ZELTRAN_MODULE_DIR;
  error = std::string("cannot find ") + sdlModuleFile + " in " + dir + " nor in " +
          (realpath(installed.c_str(), resolved) ? resolved : installed.c_str());
  return nullptr;
}

}  // namespace

namespace native {

const SdlModule* openSdlModule(std::string& error) {
  std::lock_guard<std::mutex> lock(opening);
  if (!tried) {
    tried = true;
    opened = tryOpen(failure);
  }
  if (!opened) error = failure;
  return opened;
}

void useSpeaker(const SdlModule* module) { speakerModule.store(module, std::memory_order_release); }

}  // namespace native

namespace host {

void toneQueued(std::int64_t runStart, std::int64_t beginStep, std::uint16_t steps,
                std::uint16_t divisor) {
  if (const SdlModule* m = speakerModule.load(std::memory_order_acquire))
    m->toneQueued(runStart, beginStep, steps, divisor);
}

void toneSilence() {
  if (const SdlModule* m = speakerModule.load(std::memory_order_acquire)) m->toneSilence();
}

}  // namespace host
