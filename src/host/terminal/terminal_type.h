#pragma once
// The terminal description: whether the one a type names can be read (so that a failure
// says why), the library started at a size of our choosing, and capability strings as bytes.
#include <string>

namespace termdisplay {

enum class Lookup { Found, Unknown, Failed };

// Whether the terminal description of the type (TERM when null) can be read, without
// starting the library: so that a failure can say why (a start that fails also leaks).
// Running out of memory or descriptors is Failed, with errno in error, not Unknown.
Lookup lookUp(const char* type, int& error);

// LINES and COLUMNS, which the library reads at start in place of the terminal's size, set to
// the size given for as long as this lives, and then as they were.
class StartSize {
 public:
  StartSize(int rows, int columns);
  ~StartSize();
  StartSize(const StartSize&) = delete;
  StartSize& operator=(const StartSize&) = delete;

 private:
  struct Value {
    bool set;
    std::string text;
  };
  static Value saved(const char* name);
  static void restore(const char* name, const Value& value);
  Value lines_;
  Value columns_;
};

// A capability's string without its padding ("$<5>"), which terminals of today do not need;
// empty when the description has none.
std::string capabilityBytes(const char* name);

}  // namespace termdisplay
