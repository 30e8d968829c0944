#pragma once
// The probe: asks the terminal about itself before the library starts. Whether it decodes
// UTF-8, from where its cursor lands after one two-byte character; and what it is, from its
// replies to the version query (XTVERSION) and the secondary device attributes (DA2), for
// what the terminal type alone does not tell (double-width lines).
#include <termios.h>

#include <string>

namespace termdisplay {

struct TerminalAnswers {
  bool utf8 = true;
  bool doubleWidthLines = false;  // draws DECDWL lines: xterm, mlterm
  std::string version;            // the version reply's text ("XTerm(388)"), or ""
  int deviceType = -1;            // the first number of the DA2 reply, or -1
};

// From column 1, writes é (whose bytes are no C1 controls in an 8-bit terminal), asks for the
// version and the device attributes, then for the cursor's position: column 2 is UTF-8, column
// 3 an 8-bit terminal; the character is erased again. A terminal answers in order, so the
// position's reply comes last. Waits a short moment at most; without an answer the locale
// decides the encoding and nothing else is assumed. The terminal is in shellModes before and
// after. Bytes that arrive meanwhile besides the replies (keys typed ahead) are appended to
// typedAhead.
TerminalAnswers probeTerminal(const termios& shellModes, std::string& typedAhead);

// What the replies say, from the bytes read (for the tests): takes the replies out of bytes.
TerminalAnswers readAnswers(std::string& bytes, bool& positionAnswered, int& column);

}  // namespace termdisplay
