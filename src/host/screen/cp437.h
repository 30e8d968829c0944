#pragma once
// Code page 437 as Unicode: the glyph that a PC display shows for each character code.
#include <cstdint>

// Codes 0 to 31 and 127 are the display's graphic glyphs (code 15 is a sun, not a control
// code); codes 0 and 255 show as blanks.
char32_t cp437ToUnicode(std::uint8_t code);

// The code whose glyph is the character, or -1 when code page 437 has none. Codes 0 and 255
// are not given for blanks (32 is).
int unicodeToCp437(char32_t character);
