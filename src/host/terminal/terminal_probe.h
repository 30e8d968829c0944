#pragma once
// The encoding probe: asks the terminal, before the library starts, whether it decodes UTF-8,
// from where its cursor lands after one two-byte character.
#include <termios.h>

#include <string>

namespace termdisplay {

// From column 1, writes é (whose bytes are no C1 controls in an 8-bit terminal) and asks for
// the cursor's position: column 2 is UTF-8, column 3 an 8-bit terminal; the character is
// erased again. Waits a short moment at most; without an answer the locale decides. The
// terminal is in shellModes before and after. Bytes that arrive meanwhile besides the
// answer (keys typed ahead) are appended to typedAhead.
bool probeUtf8(const termios& shellModes, std::string& typedAhead);

}  // namespace termdisplay
