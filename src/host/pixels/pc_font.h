#pragma once
// The PC's 8x16 text-mode font, read from a console font file (PSF version 1 or 2 with a
// Unicode table) and arranged by code page 437: glyph c is what the display shows for code c.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int glyphWidth = 8;
inline constexpr int glyphHeight = 16;

struct PcFont {
  // glyphs[code][row]: one byte per dot row, the leftmost dot in the highest bit.
  std::array<std::array<std::uint8_t, glyphHeight>, 256> glyphs{};
  int missing = 0;  // codes whose character the font lacks (drawn blank)
};

// The console font Debian installs with its console data.
inline constexpr const char* defaultFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

// Parses the bytes of an uncompressed PSF file. On failure returns false with a short reason
// and leaves font unspecified. Every read is bounds-checked: any input is safe.
bool parsePsfFont(const std::uint8_t* data, std::size_t size, PcFont& font, std::string& error);

// Reads a font file, gzip-compressed or plain, and parses it. The error names the file; a
// path that is not a regular file (a FIFO, a device, a directory) is refused unread.
bool loadPsfFont(const std::string& path, PcFont& font, std::string& error);

// Reads the PC font from the path the program was built with or, when no file is there, from
// the same name in the standard console-font places. When it is nowhere, the error names the
// file and the Debian package that installs it.
bool findPcFont(const std::string& buildPath, PcFont& font, std::string& error);
