// The window on an X server of its own (Xvfb): the time from starting the program to its
// first drawn text in the window; the CPU the program takes while it waits on the level
// selection screen (its tone loop, a blinking marker) and in a game's key loop; and the time
// from a key going down (sent through XTEST) to the changed pixels in the window, read back
// with XGetImage. The game runs with SDL's dummy audio driver unless SDL_AUDIODRIVER says
// otherwise.
//
// Beside the game, in the same run: an SDL program with a window waiting for events, and one
// feeding silence to an audio device at the game's buffer size (the costs the game cannot go
// below while it waits with a window and a sounding speaker). The game and the references are
// measured alike: from the scheduler's run times in nanoseconds (/proc/PID/task/*/schedstat),
// with the kernel's clock-tick figure beside (in steps of 0.1 % over 10 s), and per thread.
// Every run of a measurement counts; one that cannot be taken fails the benchmark, saying why.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "host/sound/server_queue.h"
#include "screen_reader.h"

namespace {

std::int64_t nowNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void sleepMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

std::string gamePath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "zeltran";
  self[n] = 0;
  std::string dir(self);
  dir = dir.substr(0, dir.rfind('/'));
  return dir + "/../zeltran";
}

pid_t startXvfb(std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buffer[32] = {};
  const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
  close(fds[0]);
  if (n <= 0) return -1;
  display = ":" + std::string(buffer, static_cast<std::size_t>(n));
  while (!display.empty() && (display.back() == '\n')) display.pop_back();
  return pid;
}

pid_t startGame(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_AUDIODRIVER", getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "dummy", 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execl(path.c_str(), path.c_str(), "--window", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void endGame(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

Window findWindow(Display* d, const char* name) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(d, children[i], &title) && title) {
      if (std::strcmp(title, name) == 0) found = children[i];
      XFree(title);
    }
  }
  if (children) XFree(children);
  return found;
}

// A window not mapped yet, or gone: the call fails, the run goes on.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// The window's pixels (or a part of them) as RGBA.
bool grab(Display* d, Window w, int x, int y, int width, int height,
          std::vector<std::uint8_t>& rgba) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(d, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const unsigned long p = XGetPixel(image, i, j);
      std::uint8_t* o = &rgba[(static_cast<std::size_t>(j) * width + i) * 4];
      o[0] = static_cast<std::uint8_t>(p >> 16);
      o[1] = static_cast<std::uint8_t>(p >> 8);
      o[2] = static_cast<std::uint8_t>(p);
      o[3] = 255;
    }
  XDestroyImage(image);
  return true;
}

bool anyLit(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return true;
  return false;
}

struct Geometry {
  int width = 0, height = 0;
};

Geometry geometry(Display* d, Window w) {
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  return {a.width, a.height};
}

// Waits until the window's text shows the row, for up to limitMs.
bool waitForRow(Display* d, Window w, const PcFont& font, int row, const std::string& prefix,
                int limitMs) {
  const std::int64_t end = nowNanos() + limitMs * 1000000LL;
  std::vector<std::uint8_t> rgba;
  while (nowNanos() < end) {
    const Geometry g = geometry(d, w);
    if (grab(d, w, 0, 0, g.width, g.height, rgba)) {
      const screenreader::Screen s = screenreader::read({rgba.data(), g.width, g.height}, font);
      if (s.rowText(row).rfind(prefix, 0) == 0) return true;
    }
    sleepMs(20);
  }
  return false;
}

// CPU time of a process (all its threads), or of its main thread alone, in nanoseconds.
std::int64_t cpuNanos(pid_t pid, bool mainThread = false) {
  std::ifstream f("/proc/" + std::to_string(pid) +
                  (mainThread ? "/task/" + std::to_string(pid) : std::string()) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::size_t at = close + 2;
  while (at < s.size()) {
    const std::size_t space = s.find(' ', at);
    fields.push_back(s.substr(at, space - at));
    if (space == std::string::npos) break;
    at = space + 1;
  }
  if (fields.size() < 13) return 0;
  const long ticks = sysconf(_SC_CLK_TCK);
  return (std::stoll(fields[11]) + std::stoll(fields[12])) * 1000000000LL / ticks;
}

// Context switches, voluntary and not, of each thread of a process now living, by thread id.
std::map<long, long long> switches(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  std::map<long, long long> total;
  DIR* d = opendir(dir.c_str());
  if (!d) return total;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream f(dir + "/" + e->d_name + "/status");
    std::string line;
    while (std::getline(f, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total[std::atol(e->d_name)] += std::stoll(line.substr(line.find(':') + 1));
    }
  }
  closedir(d);
  return total;
}

// Each living thread's name and time on a core in nanoseconds (the scheduler's own count, finer
// than the clock ticks of the figures above), by thread id.
std::map<long, std::pair<std::string, long long>> threadTimes(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  std::map<long, std::pair<std::string, long long>> times;
  DIR* d = opendir(dir.c_str());
  if (!d) return times;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream stat(dir + "/" + e->d_name + "/schedstat"), comm(dir + "/" + e->d_name + "/comm");
    long long ns = 0;
    std::string name;
    if ((stat >> ns) && std::getline(comm, name)) times[std::atol(e->d_name)] = {name, ns};
  }
  closedir(d);
  return times;
}

struct Share {
  double process = 0, mainThread = 0, wakeups = 0;  // % of a core, % of a core, per second
  // The same two shares from the scheduler's nanoseconds: the threads that lived through the
  // window (the figures above move in steps of a clock tick, 0.1 % in 10 s).
  double processExact = 0, mainExact = 0;
  int threadsComeOrGone = 0;  // threads that began or ended within the window
  std::string threads;        // per thread that lived through the window: "name % wakeups/s; ..."
};

Share cpuShare(pid_t pid, int ms) {
  const std::int64_t c0 = cpuNanos(pid), m0 = cpuNanos(pid, true), t0 = nowNanos();
  const std::map<long, long long> s0 = switches(pid);
  const auto times0 = threadTimes(pid);
  sleepMs(ms);
  const std::int64_t c1 = cpuNanos(pid), m1 = cpuNanos(pid, true), t1 = nowNanos();
  const auto times1 = threadTimes(pid);
  // The wakeups of the threads that lived through the whole window (a thread that came or went
  // meanwhile, such as the audio device's, is left out: /proc keeps no count of the dead).
  long long woke = 0;
  for (const auto& [tid, n] : switches(pid))
    if (const auto before = s0.find(tid); before != s0.end()) woke += n - before->second;
  const double wall = static_cast<double>(t1 - t0);
  const std::map<long, long long> s1 = switches(pid);
  std::string threads;
  long long exact = 0, mainExact = 0;
  int comeOrGone = 0;
  for (const auto& [tid, before] : times0)
    if (times1.find(tid) == times1.end()) ++comeOrGone;
  for (const auto& [tid, after] : times1) {
    const auto before = times0.find(tid);
    const auto w0 = s0.find(tid), w1 = s1.find(tid);
    if (before == times0.end()) ++comeOrGone;
    if (before == times0.end() || w0 == s0.end() || w1 == s1.end()) continue;
    exact += after.second - before->second.second;
    if (tid == pid) mainExact = after.second - before->second.second;
    char line[160];
    std::snprintf(line, sizeof line, "%s%s %.2f %% %.0f/s", threads.empty() ? "" : "; ",
                  tid == pid ? "main" : after.first.c_str(),
                  100.0 * static_cast<double>(after.second - before->second.second) / wall,
                  static_cast<double>(w1->second - w0->second) * 1e9 / wall);
    threads += line;
  }
  return {100.0 * static_cast<double>(c1 - c0) / wall,
          100.0 * static_cast<double>(m1 - m0) / wall,
          static_cast<double>(woke) * 1e9 / wall,
          100.0 * static_cast<double>(exact) / wall,
          100.0 * static_cast<double>(mainExact) / wall,
          comeOrGone,
          threads};
}

// The audio reference, a child of the benchmark: SDL's audio device fed silence (480 frames,
// mono float at 48 kHz, as the game asks for). The window's is sdlWait below.
void SDLCALL silence(void*, Uint8* stream, int length) {
  std::memset(stream, 0, static_cast<std::size_t>(length));
}

[[noreturn]] void referenceSilence() {
  setenv("SDL_AUDIODRIVER", getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "dummy", 1);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_AUDIO) != 0) _exit(1);
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 480;
  want.callback = silence;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (id == 0) _exit(1);
  SDL_PauseAudioDevice(id, 0);
  for (;;) pause();
}

// The same, asking a sound server for the queue the game asks for at its opens (unless the
// user chose one): PulseAudio's client library reads the variable as the stream opens.
[[noreturn]] void referenceSilenceAtGameQueue() {
  if (!getenv("PULSE_LATENCY_MSEC"))
    setenv("PULSE_LATENCY_MSEC", std::to_string(serverQueueLeastMs).c_str(), 1);
  referenceSilence();
}

// Said after a figure whose exact share leaves out threads that began or ended in its window.
std::string comeOrGoneNote(const Share& s) {
  if (s.threadsComeOrGone == 0) return {};
  return " (" + std::to_string(s.threadsComeOrGone) +
         " thread(s) began or ended meanwhile, left out of the scheduler's figure)";
}

Share referenceShare(void (*body)(), int ms) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) body();
  sleepMs(1000);  // past its start-up
  const Share s = cpuShare(pid, ms);
  int status = 0;
  const bool died = waitpid(pid, &status, WNOHANG) == pid;
  endGame(pid);
  return died ? Share{-1, -1, -1, -1, -1, 0, {}} : s;
}

void key(Display* d, KeySym sym) {
  const KeyCode code = XKeysymToKeycode(d, sym);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

// The reference: a minimal SDL program with a window of the same size, drawn as the game's
// (its surface sent to the X server as it is), asleep in SDL's event wait, as the game would
// be if it did nothing at all.
int sdlWait() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("SDL WAIT", 0, 0, 1067, 800, SDL_WINDOW_RESIZABLE);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) return 1;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  SDL_Event e;
  while (SDL_WaitEvent(&e))
    if (e.type == SDL_QUIT) break;
  SDL_Quit();
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--sdl-wait") == 0) return sdlWait();
  // The audio benchmarks' pipe sink is read only while they run: the sound here goes to the
  // server's default sink.
  if (getenv("ZELTRAN_BENCH_PIPE")) unsetenv("PULSE_SINK");
  const std::string game = gamePath();
  if (access(game.c_str(), X_OK) != 0) {
    std::printf("window_bench: %s: not built\n", game.c_str());
    return 1;
  }
  std::string display;
  const pid_t xvfb = startXvfb(display);
  if (xvfb < 0) {
    std::printf("window_bench: Xvfb did not start (apt-get install xvfb)\n");
    return 1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  Display* d = XOpenDisplay(display.c_str());
  XSetErrorHandler(ignoreXErrors);
  PcFont font;
  std::string error;
  if (!d || !loadPsfFont(defaultFontPath, font, error)) {
    std::printf("window_bench: %s\n", d ? error.c_str() : "cannot open the display");
    kill(xvfb, SIGTERM);
    return 1;
  }
  std::printf("\nwindow (Xvfb %s, 1280x1024, no window manager)\n", display.c_str());

  // Start to the first frame: the window is shown with it, and its first frame has text.
  // A start under full load can take seconds (the libraries read from disk again): the limit
  // is only there to end a run that hangs.
  constexpr int startRuns = 5, startLimitMs = 30000;
  std::vector<double> starts;
  bool failed = false;
  for (int run = 0; run < startRuns; ++run) {
    // The window of the run before gone first, so that it is not taken for this one's.
    for (int i = 0; i < 500 && findWindow(d, "ZELTRAN"); ++i) sleepMs(10);
    if (findWindow(d, "ZELTRAN")) {
      std::printf("  run %d: the window of the run before is still there after 5 s\n", run + 1);
      failed = true;
      break;
    }
    const std::int64_t t0 = nowNanos();
    const pid_t pid = startGame(game);
    Window w = 0;
    bool mapped = false, drawn = false;
    std::vector<std::uint8_t> rgba;
    // Looked for anew each time: a window that SDL makes over again is another X window.
    while (!drawn && nowNanos() - t0 < startLimitMs * 1000000LL) {
      if (const Window found = findWindow(d, "ZELTRAN")) w = found;
      if (w) {
        XSync(d, False);
        const Geometry g = geometry(d, w);
        if (g.width > 0 && grab(d, w, 0, 0, g.width, g.height, rgba)) {
          mapped = true;
          drawn = anyLit(rgba);
        }
      }
      if (!drawn) sleepMs(1);
    }
    if (drawn) starts.push_back(static_cast<double>(nowNanos() - t0) / 1e6);
    int status = 0;
    const bool exited = waitpid(pid, &status, WNOHANG) == pid;
    if (!exited) endGame(pid);
    if (!drawn) {
      std::printf("  run %d: %s\n", run + 1,
                  exited   ? "the game ended before its window showed text"
                  : !w     ? "no window within the limit"
                  : mapped ? "the window showed no text within the limit"
                           : "the window was not shown within the limit");
      failed = true;
    }
  }
  std::printf(
      "  start to the first frame in the window: median %.1f ms, max %.1f ms (%zu of %d runs)\n",
      percentile(starts, 0.5), percentile(starts, 1.0), starts.size(), startRuns);

  // CPU while waiting: the level selection screen, then a game's key loop.
  const pid_t pid = startGame(game);
  Window w = 0;
  for (int i = 0; i < 1500 && !w; ++i) {  // the window that is shown
    sleepMs(20);
    w = findWindow(d, "ZELTRAN");
    XWindowAttributes a;
    if (w && (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)) w = 0;
  }
  if (!w || !waitForRow(d, w, font, 10, "SKILL", 30000)) {
    std::printf("  the level selection screen did not show\n");
    endGame(pid);
    kill(xvfb, SIGTERM);
    return 1;
  }
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  sleepMs(500);
  const Share levelCpu = cpuShare(pid, 10000);
  const Share levelX = cpuShare(xvfb, 3000);
  const Share refSilence = referenceShare(referenceSilence, 10000);
  // Only a driver that may reach a sound server reads the queue's variable.
  const char* driver = getenv("SDL_AUDIODRIVER");
  const bool serverQueue = driver && std::strcmp(driver, "dummy") != 0;
  const Share refSilenceQueue =
      serverQueue ? referenceShare(referenceSilenceAtGameQueue, 10000) : Share{};
  // The same at 720x540 (the first size of earlier versions), for figures at one size.
  const Geometry first = geometry(d, w);
  XResizeWindow(d, w, 720, 540);
  XSync(d, False);
  sleepMs(1000);
  const Share levelSmall = cpuShare(pid, 10000);
  XResizeWindow(d, w, static_cast<unsigned>(first.width), static_cast<unsigned>(first.height));
  XSync(d, False);
  sleepMs(1000);
  key(d, XK_F5);
  if (!waitForRow(d, w, font, 25, "GUESS: [  ]", 10000)) {
    std::printf("  no game started\n");
    endGame(pid);
    kill(xvfb, SIGTERM);
    return 1;
  }
  sleepMs(500);
  const Share keyLoopCpu = cpuShare(pid, 10000);
  std::printf(
      "  waiting on the level selection screen: whole process %.3f %% of a core (the scheduler's "
      "time; %.2f %% in clock ticks), game's thread %.3f %% (%.2f %%), %.0f wakeups/s (X server "
      "%.3f %%)%s\n",
      levelCpu.processExact, levelCpu.process, levelCpu.mainExact, levelCpu.mainThread,
      levelCpu.wakeups, levelX.processExact, comeOrGoneNote(levelCpu).c_str());
  std::printf("    per thread: %s\n", levelCpu.threads.c_str());
  std::printf(
      "  the same in a 720x540 window (first size %dx%d): whole process %.3f %% (%.2f %%), game's "
      "thread %.3f %% (%.2f %%)%s\n",
      first.width, first.height, levelSmall.processExact, levelSmall.process, levelSmall.mainExact,
      levelSmall.mainThread, comeOrGoneNote(levelSmall).c_str());
  std::printf(
      "  in a game's key loop: whole process %.3f %% of a core (%.2f %%), game's thread %.3f %% "
      "(%.2f %%), %.0f wakeups/s%s\n",
      keyLoopCpu.processExact, keyLoopCpu.process, keyLoopCpu.mainExact, keyLoopCpu.mainThread,
      keyLoopCpu.wakeups, comeOrGoneNote(keyLoopCpu).c_str());

  // The reference, in the same run: the minimal SDL program waiting for events.
  Share referenceWait{-1, -1, -1, -1, -1, 0, {}};
  {
    const pid_t ref = fork();
    if (ref == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      execl("/proc/self/exe", "window_bench", "--sdl-wait", static_cast<char*>(nullptr));
      _exit(127);
    }
    Window rw = 0;
    for (int i = 0; i < 500 && !rw; ++i) {
      sleepMs(20);
      rw = findWindow(d, "SDL WAIT");
    }
    if (rw) {
      sleepMs(500);
      referenceWait = cpuShare(ref, 10000);
    }
    endGame(ref);
  }
  std::printf(
      "  references, same run, measured alike: a minimal SDL program waiting for events %.3f %% of "
      "a core (%.2f %% in clock ticks), %.0f wakeups/s%s; SDL audio fed silence at the game's "
      "buffer size %.3f %% (%.2f %%), %.0f wakeups/s%s\n",
      referenceWait.processExact, referenceWait.process, referenceWait.wakeups,
      comeOrGoneNote(referenceWait).c_str(), refSilence.processExact, refSilence.process,
      refSilence.wakeups, comeOrGoneNote(refSilence).c_str());
  std::printf(
      "  the level screen beside the two references together: %.3f %% against %.3f %% (%+.3f "
      "points), %.0f wakeups/s against %.0f\n",
      levelCpu.processExact, referenceWait.processExact + refSilence.processExact,
      levelCpu.processExact - referenceWait.processExact - refSilence.processExact,
      levelCpu.wakeups, referenceWait.wakeups + refSilence.wakeups);
  std::printf("    SDL audio fed silence per thread: %s\n", refSilence.threads.c_str());
  if (serverQueue)
    std::printf(
        "  the silence reference asking a sound server for the game's queue "
        "(PULSE_LATENCY_MSEC=%s): "
        "%.3f %% (%.2f %%), %.0f wakeups/s%s; per thread: %s\n",
        getenv("PULSE_LATENCY_MSEC") ? getenv("PULSE_LATENCY_MSEC")
                                     : std::to_string(serverQueueLeastMs).c_str(),
        refSilenceQueue.processExact, refSilenceQueue.process, refSilenceQueue.wakeups,
        comeOrGoneNote(refSilenceQueue).c_str(), refSilenceQueue.threads.c_str());
  if (referenceWait.process < 0 || refSilence.process < 0 || refSilenceQueue.process < 0) {
    std::printf("  a reference program did not start\n");
    failed = true;
  }

  // A key going down to the changed pixels: a digit into the guess line and Backspace out
  // again, watching the cell of the first digit (row 25, column 9).
  // Where that cell is: the picture's place in the window, as the screen reader finds it.
  // The reference's window took the keyboard focus when it was shown and left none behind when
  // it went (no window manager runs here): the game's window is given it back.
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  const Geometry g = geometry(d, w);
  std::vector<std::uint8_t> whole;
  screenreader::Rect at{0, 0, g.width, g.height};
  if (grab(d, w, 0, 0, g.width, g.height, whole))
    at = screenreader::read({whole.data(), g.width, g.height}, font).content;
  const int cellX = at.x + at.width * 8 * 18 / 720, cellW = std::max(1, at.width * 18 / 720);
  const int cellY = at.y + at.height * 24 * 16 / 400, cellH = std::max(1, at.height * 16 / 400);
  std::vector<double> latencies;
  std::vector<std::uint8_t> rgba;
  for (int run = 0; run < 20; ++run) {
    for (const bool typed : {true, false}) {
      const std::int64_t t0 = nowNanos();
      key(d, typed ? XK_1 : XK_BackSpace);
      bool seen = false;
      while (nowNanos() - t0 < 2'000'000'000LL) {
        if (grab(d, w, cellX, cellY, cellW, cellH, rgba) && anyLit(rgba) == typed) {
          seen = true;
          break;
        }
      }
      if (seen) latencies.push_back(static_cast<double>(nowNanos() - t0) / 1e6);
      if (!seen) {
        // What the window shows there, and whether it had the keys at all.
        std::string row = "no picture";
        if (grab(d, w, 0, 0, g.width, g.height, whole))
          row = "row 25 reads \"" +
                screenreader::read({whole.data(), g.width, g.height}, font).rowText(25) + "\"";
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        std::printf("  key %d: the pixels of row 25, column 9 did not change within 2 s (%s%s)\n",
                    2 * run + (typed ? 1 : 2), row.c_str(),
                    focus == w ? "" : "; the keyboard focus is not on the game's window");
        failed = true;
      }
      sleepMs(150);
    }
  }
  std::printf(
      "  key down (XTEST) to the changed pixels in the window: median %.2f ms, p90 %.2f ms, max "
      "%.2f ms (%zu keys)\n",
      percentile(latencies, 0.5), percentile(latencies, 0.9), percentile(latencies, 1.0),
      latencies.size());
  endGame(pid);
  XCloseDisplay(d);
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  if (failed) std::printf("window_bench: a run failed (said above)\n");
  return failed ? 1 : 0;
}
