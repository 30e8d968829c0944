/*
 * Turns the bytes of a PSF console font into 256 glyphs ordered by code page 437. readHeader
 * recognises either format and reduces it to one Layout, which readTable follows to list the
 * characters that the glyphs show; parsePsfFont then looks up each code's character in that list
 * and copies the bitmap. The header has to be accepted first, since its size checks keep the later
 * glyph copies inside the buffer.
 */
#include "host/pixels/pc_font.h"

#include <vector>

#include "host/screen/cp437.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  // Checks nothing itself: at + 3 must lie inside the data, which readHeader ensures by asking for
  // 32 bytes before it reads offsets up to 28. The bytes 72 B5 4A 86 give 0x864AB572 whatever the
  // byte order of the host.
  std::uint32_t le32(std::size_t at) const {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 |
           static_cast<std::uint32_t>(data[at + 3]) << 24;
  }
};

// The layout of the glyphs and of the Unicode table behind them.
struct Layout {
  std::size_t glyphStart = 0;
  std::size_t glyphCount = 0;
  std::size_t bytesPerGlyph = 0;
  std::size_t tableStart = 0;
  bool psf2 = false;
};

bool readHeader(const Reader& r, Layout& l, std::string& error) {
  if (r.size >= 4 && r.data[0] == 0x36 && r.data[1] == 0x04) {
    const std::uint8_t mode = r.data[2];
    const std::uint8_t height = r.data[3];
    if (height != glyphHeight) {
      error = "not an 8x16 font";
      return false;
    }
    if ((mode & 0x02) == 0 && (mode & 0x04) == 0) {
      error = "the font has no Unicode table";
      return false;
    }
    l.glyphStart = 4;
    l.glyphCount = (mode & 0x01) ? 512 : 256;
    l.bytesPerGlyph = height;
  } else if (r.size >= 32 && r.le32(0) == 0x864AB572u) {
    const std::uint32_t headerSize = r.le32(8);
    const std::uint32_t flags = r.le32(12);
    const std::uint32_t length = r.le32(16);
    const std::uint32_t charSize = r.le32(20);
    const std::uint32_t height = r.le32(24);
    const std::uint32_t width = r.le32(28);
    // A charSize of 16 means one byte per dot row, which is what lets parsePsfFont read
    // glyphHeight bytes from any glyph.
    if (width != glyphWidth || height != glyphHeight || charSize != glyphHeight) {
      error = "not an 8x16 font";
      return false;
    }
    if ((flags & 1u) == 0) {
      error = "the font has no Unicode table";
      return false;
    }
    // The header cannot be shorter than the 32 bytes just read, and the cap on length keeps
    // glyphCount * bytesPerGlyph at 1 MiB or less.
    if (headerSize < 32 || length == 0 || length > 65536) {
      error = "corrupt font header";
      return false;
    }
    l.glyphStart = headerSize;
    l.glyphCount = length;
    l.bytesPerGlyph = charSize;
    l.psf2 = true;
  } else {
    error = "not a PSF font";
    return false;
  }
  // Divides instead of multiplying, and subtracts only once the start is known to be inside the
  // data, so nothing can wrap. With 256 glyphs, 4100 bytes just pass: (4100 - 4) / 16 = 256.
  if (l.glyphStart > r.size || (r.size - l.glyphStart) / l.bytesPerGlyph < l.glyphCount) {
    error = "truncated font";
    return false;
  }
  l.tableStart = l.glyphStart + l.glyphCount * l.bytesPerGlyph;
  return true;
}

// Decodes one UTF-8 character at pos within [pos, end); returns false on a malformed one.
bool utf8At(const Reader& r, std::size_t& pos, std::size_t end, char32_t& out) {
  // The caller must have checked that pos is below end, as this byte is read untested.
  const std::uint8_t b = r.data[pos];
  int extra;
  if (b < 0x80) {
    out = b;
    extra = 0;
  } else if ((b & 0xE0) == 0xC0) {
    out = b & 0x1F;
    extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    out = b & 0x0F;
    extra = 2;
  } else if ((b & 0xF8) == 0xF0) {
    out = b & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The whole character has to fit before its further bytes are read, and pos moves only on
  // success. E2 96 88 starts as 0x02, becomes 0x96 and then 0x2588.
  if (end - pos < static_cast<std::size_t>(extra) + 1) return false;
  for (int i = 1; i <= extra; ++i) {
    const std::uint8_t c = r.data[pos + static_cast<std::size_t>(i)];
    if ((c & 0xC0) != 0x80) return false;
    out = out << 6 | (c & 0x3F);
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return true;
}

// Reads the Unicode table: for each glyph, the single characters it shows (sequences of
// combining characters are skipped). Returns, per character wanted, the first glyph that
// shows it.
bool readTable(const Reader& r, const Layout& l, std::vector<std::pair<char32_t, std::size_t>>& map,
               std::string& error) {
  std::size_t pos = l.tableStart;
  for (std::size_t glyph = 0; glyph < l.glyphCount; ++glyph) {
    // Once a sequence begins, the rest of this glyph's entry is passed over, up to its terminator;
    // the next glyph starts afresh.
    bool inSequence = false;
    for (;;) {
      if (l.psf2) {
        // The end of the data closes the entry too; the test after the loop decides whether that
        // came too early.
        if (pos >= r.size) break;
        const std::uint8_t b = r.data[pos];
        if (b == 0xFF) {
          ++pos;
          break;
        }
        if (b == 0xFE) {
          inSequence = true;
          ++pos;
          continue;
        }
        char32_t u;
        if (!utf8At(r, pos, r.size, u)) {
          error = "corrupt Unicode table";
          return false;
        }
        // Characters inside a sequence are still decoded, to move pos along and to catch malformed
        // ones, but they are not recorded.
        if (!inSequence) map.emplace_back(u, glyph);
      } else {
        // pos does not pass r.size here, so the subtraction cannot wrap. A single byte left over
        // is dropped.
        if (r.size - pos < 2) {
          pos = r.size;
          break;
        }
        const char32_t u = static_cast<char32_t>(r.data[pos] | r.data[pos + 1] << 8);
        pos += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) {
          inSequence = true;
          continue;
        }
        if (!inSequence) map.emplace_back(u, glyph);
      }
    }
    // Running out of data is accepted only in the last glyph's entry, so a missing final
    // terminator does no harm.
    if (pos >= r.size && glyph + 1 < l.glyphCount) {
      error = "truncated Unicode table";
      return false;
    }
  }
  return true;
}

}  // namespace

bool parsePsfFont(const std::uint8_t* data, std::size_t size, PcFont& font, std::string& error) {
  // A null pointer counts as empty input, which readHeader rejects as not a PSF font.
  if (data == nullptr) size = 0;
  const Reader r{data, size};
  Layout layout;
  if (!readHeader(r, layout, error)) return false;
  std::vector<std::pair<char32_t, std::size_t>> map;
  if (!readTable(r, layout, map, error)) return false;
  font.missing = 0;
  for (int code = 0; code < 256; ++code) {
    const char32_t wanted = cp437ToUnicode(static_cast<std::uint8_t>(code));
    auto& glyph = font.glyphs[static_cast<std::size_t>(code)];
    // Cleared first, so that a code without a match is blank and not left with an earlier font's
    // glyph.
    glyph.fill(0);
    bool found = false;
    // The map is in glyph order, so stopping at the first match picks the lowest-numbered glyph
    // when several show the same character.
    for (const auto& [u, index] : map) {
      if (u != wanted) continue;
      const std::uint8_t* bits = data + layout.glyphStart + index * layout.bytesPerGlyph;
      for (int row = 0; row < glyphHeight; ++row) glyph[static_cast<std::size_t>(row)] = bits[row];
      found = true;
      break;
    }
    if (!found) ++font.missing;
  }
  return true;
}
