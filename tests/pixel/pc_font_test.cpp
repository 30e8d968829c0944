// The font reader: the installed PC font, both PSF versions with their Unicode tables, and
// damaged input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/screen/cp437.h"
#include "host/pixels/pc_font.h"

namespace {

int litDots(const PcFont& font, int code) {
  int n = 0;
  for (std::uint8_t bits : font.glyphs[static_cast<std::size_t>(code)])
    n += __builtin_popcount(bits);
  return n;
}

// The raw bytes of the installed font, decompressed.
std::vector<std::uint8_t> installedFontBytes() {
  std::vector<std::uint8_t> bytes;
  gzFile f = gzopen(defaultFontPath, "rb");
  if (f == nullptr) return bytes;
  std::uint8_t chunk[4096];
  int n;
  while ((n = gzread(f, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  gzclose(f);
  return bytes;
}

// A font whose glyph g has every row equal to g, with the table giving glyph g the character
// that code page 437 has at 255 - g: a parser that ignored the table would get it backwards.
std::vector<std::uint8_t> reversedFont(bool psf2) {
  std::vector<std::uint8_t> b;
  if (psf2) {
    const std::uint32_t header[8] = {0x864AB572u, 0, 32, 1, 256, 16, 16, 8};
    for (std::uint32_t v : header)
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  } else {
    b = {0x36, 0x04, 0x02, 16};
  }
  for (int g = 0; g < 256; ++g)
    for (int row = 0; row < 16; ++row) b.push_back(static_cast<std::uint8_t>(g));
  for (int g = 0; g < 256; ++g) {
    const char32_t u = cp437ToUnicode(static_cast<std::uint8_t>(255 - g));
    if (psf2) {
      if (u < 0x80) {
        b.push_back(static_cast<std::uint8_t>(u));
      } else if (u < 0x800) {
        b.push_back(static_cast<std::uint8_t>(0xC0 | u >> 6));
        b.push_back(static_cast<std::uint8_t>(0x80 | (u & 0x3F)));
      } else {
        b.push_back(static_cast<std::uint8_t>(0xE0 | u >> 12));
        b.push_back(static_cast<std::uint8_t>(0x80 | ((u >> 6) & 0x3F)));
        b.push_back(static_cast<std::uint8_t>(0x80 | (u & 0x3F)));
      }
      b.insert(b.end(), {0xFE, 'a', 0xCC, 0x81, 0xFF});  // a sequence, skipped
    } else {
      b.push_back(static_cast<std::uint8_t>(u));
      b.push_back(static_cast<std::uint8_t>(u >> 8));
      b.insert(b.end(), {0xFE, 0xFF, 'a', 0, 0x01, 0x03, 0xFF, 0xFF});
    }
  }
  return b;
}

}  // namespace

TEST(PcFont, TheInstalledFontHasEveryCodeAndThePcsLamps) {
  PcFont font;
  std::string error;
  ASSERT_TRUE(loadPsfFont(defaultFontPath, font, error)) << error;
  EXPECT_EQ(font.missing, 0);
  // The unlit lamp is a 2x2 speck; the lit one a bold sun.
  EXPECT_EQ(litDots(font, 249), 4);
  EXPECT_GT(litDots(font, 15), 20);
  // A rung's line runs through all 8 columns; a block fills the cell.
  int fullRows = 0;
  for (std::uint8_t bits : font.glyphs[196]) fullRows += bits == 0xFF;
  EXPECT_EQ(fullRows, 1);
  EXPECT_EQ(litDots(font, 219), 8 * 16);
  EXPECT_EQ(litDots(font, ' '), 0);
  EXPECT_EQ(litDots(font, 0), 0);
}

TEST(PcFont, BothVersionsAreArrangedThroughTheUnicodeTable) {
  for (bool psf2 : {false, true}) {
    const std::vector<std::uint8_t> bytes = reversedFont(psf2);
    PcFont font;
    std::string error;
    ASSERT_TRUE(parsePsfFont(bytes.data(), bytes.size(), font, error)) << psf2 << error;
    // Codes 0 and 32 are both a blank: the first glyph showing it wins (glyph 223 for code 32).
    for (int code : {1, 15, 65, 196, 249, 254})
      EXPECT_EQ(font.glyphs[static_cast<std::size_t>(code)][7], 255 - code) << psf2 << " " << code;
  }
}

TEST(PcFont, PlainAndCompressedFilesReadAlike) {
  const std::vector<std::uint8_t> bytes = installedFontBytes();
  ASSERT_FALSE(bytes.empty());
  const std::string plain = testing::TempDir() + "font.psf";
  std::ofstream(plain, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  PcFont a, b;
  std::string error;
  ASSERT_TRUE(loadPsfFont(plain, a, error)) << error;
  ASSERT_TRUE(loadPsfFont(defaultFontPath, b, error)) << error;
  EXPECT_EQ(a.glyphs, b.glyphs);
  std::remove(plain.c_str());
}

TEST(PcFont, BadFilesAreOneLineErrors) {
  PcFont font;
  std::string error;
  EXPECT_FALSE(loadPsfFont("/nonexistent/font.psf.gz", font, error));
  EXPECT_EQ(error, "cannot open the font /nonexistent/font.psf.gz");
  const std::string junk = testing::TempDir() + "junk.psf";
  std::ofstream(junk) << "not a font at all";
  EXPECT_FALSE(loadPsfFont(junk, font, error));
  EXPECT_EQ(error, "the font " + junk + ": not a PSF font");
  std::remove(junk.c_str());
}

TEST(PcFont, EveryTruncationAndCorruptionIsRefusedOrReadSafely) {
  for (bool psf2 : {false, true}) {
    const std::vector<std::uint8_t> whole = reversedFont(psf2);
    // Cut short anywhere before the table's last glyph: refused, never read past the end
    // (the sanitizers watch the reads). Copies keep each prefix in its own allocation.
    for (std::size_t n = 0; n + 16 < whole.size(); n += (n < 8300 ? 1 : 7)) {
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
      PcFont font;
      std::string error;
      EXPECT_FALSE(parsePsfFont(cut.data(), cut.size(), font, error)) << psf2 << " " << n;
      EXPECT_FALSE(error.empty());
    }
    // Every byte of the header and of the start of the table flipped.
    for (std::size_t at : {0, 1, 2, 3, 8, 12, 16, 20, 24, 28, 4097, 4128, 4129, 4130}) {
      std::vector<std::uint8_t> bad = whole;
      if (at >= bad.size()) continue;
      bad[at] ^= 0xFF;
      PcFont font;
      std::string error;
      // Refused with a reason, or read: never read with a reason, never refused without one.
      const bool read = parsePsfFont(bad.data(), bad.size(), font, error);
      EXPECT_EQ(read, error.empty()) << psf2 << " " << at << ": " << error;
    }
  }
  PcFont font;
  std::string error;
  EXPECT_FALSE(parsePsfFont(nullptr, 100, font, error));
}
