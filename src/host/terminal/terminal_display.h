#pragma once
// The terminal host's display: the text screen drawn with ncursesw on the terminal, centred
// (or every row double width where the terminal draws such lines), with the rows no screen
// writes left out on a short terminal, in code page 437 glyphs (the line-drawing set or ASCII
// on an 8-bit terminal) and the PC colours on black, a key legend where there is room, and
// blinking done by timed redraws.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/screen/screen.h"

namespace termdisplay {

// Takes the terminal: asks it whether it decodes UTF-8 (a short wait at most), then locale,
// terminal description, modes, colours. On failure the terminal is as it was and error says
// why.
bool open(std::string& error);

// Bytes that arrived from the terminal while open() asked it about its encoding (keys typed
// ahead), for the input: copies up to capacity of them into buffer and returns how many.
std::size_t takeEarlyInput(std::uint8_t* buffer, std::size_t capacity);

// Gives the terminal back: main screen, cursor shown, attributes and modes as found.
void close();

// Draws what changed on the screen and flushes it.
void present(const ScreenFrame& frame, const ScreenDamage& damage, std::int64_t now);

// The moment of the next blink toggle when a blinking glyph is on the display, else
// INT64_MAX.
std::int64_t nextBlinkToggle(std::int64_t now);

// Redraws the blinking cells if their phase has changed.
void updateBlink(std::int64_t now);

// Takes the terminal's new size and redraws everything.
void resize();

// Gives the terminal back for a stop, and takes it again after it.
void leave();
void resume();

}  // namespace termdisplay
