// The terminal description (see terminal_type.h).
#include "host/terminal/terminal_type.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/terminal/terminal_curses.h"

namespace termdisplay {

Lookup lookUp(const char* type, int& error) {
  int status = 0;
  errno = 0;
  if (setupterm(type, STDOUT_FILENO, &status) == OK) {
    del_curterm(cur_term);
    return Lookup::Found;
  }
  error = errno;
  // A description found but refused (a hard-copy or generic type: tty33, lpr) is left loaded
  // as the current one: freed here, as a found one is.
  if (cur_term != nullptr) del_curterm(cur_term);
  if (error == ENOMEM || error == EMFILE || error == ENFILE) return Lookup::Failed;
  // The library takes a description it could not open for want of descriptors for one that
  // is not there; a file of our own, opened the same way, tells the two apart.
  FILE* probe = std::fopen("/dev/null", "re");
  if (probe == nullptr && (errno == EMFILE || errno == ENFILE)) {
    error = errno;
    return Lookup::Failed;
  }
  if (probe != nullptr) std::fclose(probe);
  return Lookup::Unknown;
}

StartSize::StartSize(int rows, int columns) : lines_(saved("LINES")), columns_(saved("COLUMNS")) {
  setenv("LINES", std::to_string(rows).c_str(), 1);
  setenv("COLUMNS", std::to_string(columns).c_str(), 1);
}

StartSize::~StartSize() {
  restore("LINES", lines_);
  restore("COLUMNS", columns_);
}

StartSize::Value StartSize::saved(const char* name) {
  const char* value = std::getenv(name);
  return Value{value != nullptr, value ? value : ""};
}

void StartSize::restore(const char* name, const Value& value) {
  if (value.set) {
    setenv(name, value.text.c_str(), 1);
  } else {
    unsetenv(name);
  }
}

std::string capabilityBytes(const char* name) {
  std::string out;
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return out;
  for (const char* p = value; *p != 0; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

}  // namespace termdisplay
