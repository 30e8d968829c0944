// The encoding probe (see terminal_probe.h).
#include "host/terminal/terminal_probe.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>

#include "host/host.h"
#include "host/terminal/terminal_locale.h"

namespace termdisplay {

namespace {

// How long the probe waits for the terminal's answer.
constexpr int probeMillis = 150;

std::int64_t monotonicMillis() { return host::monotonicNanos() / 1'000'000; }

// Finds a cursor position report (ESC [ row ; column R) in the bytes; on success gives its
// column and takes it out of the bytes.
bool takePositionReport(std::string& bytes, int& column) {
  for (std::size_t start = bytes.find('\x1b'); start != std::string::npos;
       start = bytes.find('\x1b', start + 1)) {
    std::size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') continue;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (++i; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        numbers[which] = numbers[which] * 10 + (c - '0');
        digits = true;
        if (numbers[which] > 9999) break;
      } else if (c == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (i < bytes.size() && bytes[i] == 'R' && which == 1 && digits) {
      column = numbers[1];
      bytes.erase(start, i + 1 - start);
      return true;
    }
  }
  return false;
}

// Finds the secondary device attributes reply (ESC [ > Pp ; Pv ; Pc c) and takes it out;
// gives its first number.
bool takeDeviceAttributes(std::string& bytes, int& type) {
  for (std::size_t start = bytes.find("\x1b[>"); start != std::string::npos;
       start = bytes.find("\x1b[>", start + 1)) {
    std::size_t i = start + 3;
    int first = 0;
    bool inFirst = true, digits = false;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';') &&
           i - start < 40) {
      if (bytes[i] == ';') inFirst = false;
      if (inFirst && bytes[i] != ';') {
        first = first * 10 + (bytes[i] - '0');
        digits = true;
      }
      ++i;
    }
    if (i < bytes.size() && bytes[i] == 'c' && digits) {
      type = first;
      bytes.erase(start, i + 1 - start);
      return true;
    }
  }
  return false;
}

// Finds the version reply (DCS > | text ST) and takes it out; gives its text.
bool takeVersion(std::string& bytes, std::string& version) {
  const std::size_t start = bytes.find("\x1bP>|");
  if (start == std::string::npos) return false;
  const std::size_t end = bytes.find("\x1b\\", start);
  if (end == std::string::npos || end - start > 200) return false;
  version = bytes.substr(start + 4, end - start - 4);
  bytes.erase(start, end + 2 - start);
  return true;
}

}  // namespace

TerminalAnswers probeTerminal(const termios& shellModes, std::string& typedAhead) {
  termios quiet = shellModes;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);

  static const char ask[] = "\r\xc3\xa9\x1b[>0q\x1b[>c\x1b[6n";
  bool asked = true;
  for (std::size_t done = 0; done < sizeof ask - 1;) {
    const ssize_t n = write(STDOUT_FILENO, ask + done, sizeof ask - 1 - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      asked = false;
      break;
    }
  }
  int column = 0;
  bool answered = false;
  std::string seen;  // what the terminal sent: its replies and keys typed meanwhile
  const std::int64_t deadline = monotonicMillis() + probeMillis;
  while (asked && !answered) {
    const std::int64_t left = deadline - monotonicMillis();
    if (left <= 0) break;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
    answered = takePositionReport(seen, column);
  }
  static const char erase[] = "\r\x1b[K";
  if (write(STDOUT_FILENO, erase, sizeof erase - 1) < 0) {
    // Nothing to do: the screen is cleared when the game takes it.
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  TerminalAnswers answers = readAnswers(seen, answered, column);
  typedAhead += seen;
  return answers;
}

TerminalAnswers readAnswers(std::string& bytes, bool& positionAnswered, int& column) {
  TerminalAnswers a;
  if (!positionAnswered) positionAnswered = takePositionReport(bytes, column);
  takeDeviceAttributes(bytes, a.deviceType);
  takeVersion(bytes, a.version);
  a.utf8 = positionAnswered && column >= 2 ? column == 2 : localeSaysUtf8();
  // xterm (by name, or as the VT420 it reports itself as) and mlterm draw double-width lines.
  a.doubleWidthLines =
      a.version.rfind("XTerm(", 0) == 0 || a.deviceType == 41 || a.deviceType == 24;
  return a;
}

}  // namespace termdisplay
