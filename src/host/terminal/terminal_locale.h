#pragma once
// The locale the terminal library writes in: a UTF-8 one for a terminal that decodes UTF-8,
// the C locale (ASCII alone) for an 8-bit one, and what the environment's locale says of a
// terminal that does not answer the encoding probe.

namespace termdisplay {

// Whether the current locale's codeset is UTF-8.
bool utf8Locale();

// What the locale says of the terminal: the codeset of a locale that the environment names,
// UTF-8 when it names none.
bool localeSaysUtf8();

// Sets LC_CTYPE for the terminal's encoding: UTF-8 whatever the environment names (C.UTF-8
// or en_US.UTF-8 when its own is not), or C for an 8-bit terminal or when no UTF-8 locale is
// installed.
void chooseLocale(bool utf8);

}  // namespace termdisplay
