// The sound libraries' environment (sound_environment.h).
#include "host/sound/sound_environment.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/sound/server_queue.h"

namespace {

// lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// An unset or empty HOME falls back to the password database; an empty result means no home was
// found, and the caller then moves nothing.
std::string homeDirectory() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

// A client configuration file, or any of a directory of them, that names a cookie file.
bool namesCookieFile(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    // A directory that cannot be opened yields no entries, so it counts as naming no cookie file.
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
      if (entry.path().extension() == ".conf" && namesCookieFile(entry.path())) return true;
    return false;
  }
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t at = line.find_first_not_of(" \t");
    // A prefix match on the first non-blank text: "  cookie-file = x" matches at 2, while a
    // commented "# cookie-file" does not.
    if (at != std::string::npos && line.compare(at, 11, "cookie-file") == 0) return true;
  }
  return false;
}

// PULSE_RUNTIME_PATH and PULSE_COOKIE to a private directory where the library would
// otherwise write in the home.
void keepSoundClientOutOfHome(SoundEnvironment& e) {
  const char* driver = getenv("SDL_AUDIODRIVER");
  // These SDL drivers discard the sound or write it to a file, so no server's client library needs
  // a directory.
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0)) return;
  const std::string home = homeDirectory();
  if (home.empty()) return;
  const char* configHome = getenv("XDG_CONFIG_HOME");
  const std::string config = (configHome ? std::string(configHome) : home + "/.config") + "/pulse";

  bool legacyRuntime = false;  // a runtime directory of a server or client without XDG_RUNTIME_DIR
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(config, error)) {
    const std::string name = entry.path().filename().string();
    // The size test asks for at least one character before the suffix: "ab-runtime" has 10 and is
    // compared from 2.
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "-runtime") == 0) legacyRuntime = true;
  }
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  const bool moveRuntime =
      !getenv("PULSE_RUNTIME_PATH") && (!runtime || !*runtime) && !legacyRuntime;

  bool namedCookie = false;
  if (const char* file = getenv("PULSE_CLIENTCONFIG")) namedCookie = namesCookieFile(file);
  for (const std::string& file :
       {std::string("/etc/pulse/client.conf"), std::string("/etc/pulse/client.conf.d"),
        config + "/client.conf", config + "/client.conf.d", home + "/.pulse/client.conf"})
    namedCookie = namedCookie || namesCookieFile(file);
  // A cookie named or present in either place keeps the library on it; moving the path would hide
  // it from the client.
  const bool moveCookie = !getenv("PULSE_COOKIE") && !namedCookie && !exists(config + "/cookie") &&
                          !exists(home + "/.pulse-cookie");
  if (!moveRuntime && !moveCookie) return;

  const char* tmp = getenv("TMPDIR");
  std::string place = std::string(tmp && *tmp ? tmp : "/tmp") + "/zeltran-sound-XXXXXX";
  // mkdtemp writes the unique name over the X's in place itself. On failure both variables and
  // privatePlace stay untouched.
  if (!mkdtemp(place.data())) return;
  e.privatePlace = place;
  // Each flag is true only if setenv ran and succeeded, so release unsets nothing the user had
  // set.
  e.setRuntimePath =
      moveRuntime && setenv("PULSE_RUNTIME_PATH", (place + "/runtime").c_str(), 1) == 0;
  e.setCookie = moveCookie && setenv("PULSE_COOKIE", (place + "/cookie").c_str(), 1) == 0;
}

std::vector<SoundEnvironment> releasedAtExit;

void releaseAllAtExit() {
  for (SoundEnvironment& e : releasedAtExit) releaseSoundEnvironment(e);
}

}  // namespace

SoundEnvironment prepareSoundEnvironment() {
  SoundEnvironment e;
  e.prepared = true;
  e.setDebugLevel = !getenv("PIPEWIRE_DEBUG") && setenv("PIPEWIRE_DEBUG", "0", 1) == 0;
  // The queue's later values, 20 and 40, have two digits like this 10, so a replacement is no
  // longer than the first value.
  e.madeQueueVariable =
      !getenv("PULSE_LATENCY_MSEC") &&
      setenv("PULSE_LATENCY_MSEC", std::to_string(serverQueueLeastMs).c_str(), 1) == 0;
  keepSoundClientOutOfHome(e);
  return e;
}

// Resetting e at the end makes a second call return at once.
void releaseSoundEnvironment(SoundEnvironment& e) {
  if (!e.prepared) return;
  if (!e.privatePlace.empty()) {
    std::error_code error;
    std::filesystem::remove_all(e.privatePlace, error);
  }
  if (e.setRuntimePath) unsetenv("PULSE_RUNTIME_PATH");
  if (e.setCookie) unsetenv("PULSE_COOKIE");
  if (e.madeQueueVariable) unsetenv("PULSE_LATENCY_MSEC");
  if (e.setDebugLevel) unsetenv("PIPEWIRE_DEBUG");
  e = SoundEnvironment{};
}

void releaseSoundEnvironmentAfterStop(SoundEnvironment& e, bool threadsEnded) {
  if (threadsEnded || !e.prepared) {
    releaseSoundEnvironment(e);
    return;
  }
  // Registered once, at first need, when the vector already exists, so the handler runs before the
  // vector is destroyed.
  static const bool registered = std::atexit(releaseAllAtExit) == 0;
  (void)registered;
  releasedAtExit.push_back(std::move(e));
  // Moving leaves the flags as they were; without this reset e would still count as prepared and
  // could be released while a thread remains.
  e = SoundEnvironment{};
}
