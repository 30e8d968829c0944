// Feeds arbitrary bytes to the font reader: no crash, no read outside the input, and a font
// it accepts has a glyph for every code (blank where the font lacks the character). The
// inputs start from a valid 8x16 header, so that the search gets past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/pixels/pc_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PcFont font;
  std::string error;
  // As it comes, and behind a PSF 1 header with a Unicode table and 256 glyphs.
  if (!parsePsfFont(data, size, font, error) && error.empty()) std::abort();
  std::vector<std::uint8_t> psf1 = {0x36, 0x04, 0x02, 16};
  psf1.insert(psf1.end(), data, data + size);
  error.clear();
  const bool ok = parsePsfFont(psf1.data(), psf1.size(), font, error);
  if (ok != error.empty()) std::abort();
  if (ok && (font.missing < 0 || font.missing > 256)) std::abort();
  return 0;
}
