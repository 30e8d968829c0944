#pragma once
// Runs code of the real host, or a whole program, on a pseudo-terminal, and reads what it
// writes to the terminal from the master side. For the terminal benchmarks.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/terminal_host.h"

namespace bench {

inline std::int64_t nowNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

struct PtyChild {
  pid_t pid = -1;
  int master = -1;
  int report = -1;  // read end of a pipe the child writes to
};

// Starts body in a child process whose standard input, output and error are the slave side
// of a new pseudo-terminal of the given size, with TERM set. body gets the write end of the
// report pipe and returns the exit status.
inline PtyChild startInPty(int columns, int rows, const char* term,
                           const std::function<int(int)>& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  PtyChild child;
  std::fflush(stdout);
  child.pid = forkpty(&child.master, nullptr, nullptr, &ws);
  if (child.pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (child.pid == 0) {
    ::close(pipeFds[0]);
    setenv("TERM", term, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::_Exit(body(pipeFds[1]));
  }
  ::close(pipeFds[1]);
  child.report = pipeFds[0];
  fcntl(child.master, F_SETFL, fcntl(child.master, F_GETFL) | O_NONBLOCK);
  return child;
}

// Starts a program on a pseudo-terminal.
inline PtyChild execInPty(int columns, int rows, const char* term, const std::string& path) {
  return startInPty(columns, rows, term, [&](int) {
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    std::perror(path.c_str());
    return 127;
  });
}

// Reads from the master like read(2), answering the game's start-up question to the terminal
// (where the cursor went after one multi-byte character) as a UTF-8 terminal does, so that
// the game does not wait out its probe.
inline ssize_t readTerminal(int master, char* buffer, std::size_t size) {
  const ssize_t n = ::read(master, buffer, size);
  if (n > 0 && std::string_view(buffer, static_cast<std::size_t>(n)).find("\x1b[6n") !=
                   std::string_view::npos) {
    [[maybe_unused]] const ssize_t w = ::write(master, "\x1b[1;2R", 6);
  }
  return n;
}

// Reads what the master has until nothing more comes for quietMillis (or the child closed
// its side). Returns the bytes read.
inline std::string drain(int master, int quietMillis) {
  std::string out;
  char buffer[65536];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, quietMillis) <= 0) break;
    const ssize_t n = readTerminal(master, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// Waits for one byte from the child's report pipe, draining the terminal meanwhile so that
// the child never blocks on output. Returns the byte, or -1 when the child closed the pipe.
inline int awaitReport(const PtyChild& child, std::string* output = nullptr) {
  char buffer[65536];
  for (;;) {
    pollfd p[2] = {{child.report, POLLIN, 0}, {child.master, POLLIN, 0}};
    if (poll(p, 2, 10000) <= 0) return -1;
    if (p[1].revents & POLLIN) {
      const ssize_t n = readTerminal(child.master, buffer, sizeof buffer);
      if (n > 0 && output) output->append(buffer, static_cast<std::size_t>(n));
    }
    if (p[0].revents & (POLLIN | POLLHUP)) {
      unsigned char byte;
      if (read(child.report, &byte, 1) == 1) return byte;
      return -1;
    }
  }
}

inline void report(int fd, unsigned char byte) { [[maybe_unused]] ssize_t n = write(fd, &byte, 1); }

// Ends the child (a signal, then waiting for it while draining its terminal).
inline int finish(PtyChild& child, int sig = SIGTERM) {
  if (sig != 0) kill(child.pid, sig);
  int status = 0;
  for (;;) {
    drain(child.master, 5);
    const pid_t r = waitpid(child.pid, &status, WNOHANG);
    if (r == child.pid || r < 0) break;
  }
  ::close(child.master);
  ::close(child.report);
  return status;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  const std::size_t i =
      std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

// CPU time (user and system) of this process, or of the calling thread only, in nanoseconds.
inline std::int64_t cpuNanos(int who = RUSAGE_SELF) {
  rusage u{};
  getrusage(who, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000000LL +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1000LL;
}

// In a child on the pty: takes the terminal with the real host, or says why not.
inline bool openHost() {
  std::string error;
  if (terminalhost::open(error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

// The directory of the running program, for finding the other programs of the build.
inline std::string ownDirectory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string s(path, static_cast<std::size_t>(n));
  return s.substr(0, s.rfind('/'));
}

}  // namespace bench
