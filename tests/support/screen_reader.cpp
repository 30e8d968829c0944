#include "screen_reader.h"

#include <map>
#include <vector>

#include "host/screen/cp437.h"
#include "host/pixels/pixel_render.h"

namespace screenreader {
namespace {

// A cell's dots, one bit per dot, rows of up to 18 dots.
using Pattern = std::array<std::uint32_t, 16>;

Pattern glyphPattern(const PcFont& font, int code, bool doubled) {
  Pattern p{};
  for (int y = 0; y < 16; ++y) {
    const std::uint8_t bits =
        font.glyphs[static_cast<std::size_t>(code)][static_cast<std::size_t>(y)];
    std::uint32_t dots = static_cast<std::uint32_t>(bits) << 1;
    if (code >= 0xC0 && code <= 0xDF && (bits & 1)) dots |= 1;
    if (doubled) {
      std::uint32_t wide = 0;
      for (int x = 8; x >= 0; --x) wide = wide << 2 | ((dots >> x) & 1) * 3;
      dots = wide;
    }
    p[static_cast<std::size_t>(y)] = dots;
  }
  return p;
}

// Glyph patterns to codes; where glyphs look alike, printable ASCII wins, then the codes the
// game draws, then the lower code.
std::map<Pattern, int> patternCodes(const PcFont& font, bool doubled) {
  std::map<Pattern, int> m;
  std::vector<int> order;
  for (int c = 32; c < 127; ++c) order.push_back(c);
  for (int c : {15, 196, 219, 249}) order.push_back(c);
  for (int c = 0; c < 256; ++c) order.push_back(c);
  for (int c : order) m.emplace(glyphPattern(font, c, doubled), c);
  return m;
}

int paletteIndex(std::uint32_t rgb) {
  for (int i = 0; i < 16; ++i)
    if (paletteRgb(i) == rgb) return i;
  return -1;
}

std::uint32_t sample(const Image& image, const Rect& r, int dx, int dy) {
  const long x = r.x + (static_cast<long>(2 * dx + 1) * r.width) / (2 * frameWidth);
  const long y = r.y + (static_cast<long>(2 * dy + 1) * r.height) / (2 * frameHeight);
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0xFF000000u;  // off the image
  const std::uint8_t* p = image.rgba + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

void appendUtf8(std::string& s, char32_t u) {
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | u >> 6);
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | u >> 12);
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

std::string Screen::rowText(int row) const {
  std::string s;
  for (int column = 1; column <= columns; ++column) {
    const Cell& c = at(row, column);
    appendUtf8(s,
               c.matched ? (c.code == 0 || c.code == 255 ? U' ' : cp437ToUnicode(c.code)) : U'?');
  }
  return s;
}

Screen readAt(const Image& image, const PcFont& font, const Rect& content, int columns) {
  const bool doubled = columns == 40;
  const int cellWidth = doubled ? 18 : 9;
  const std::map<Pattern, int> codes = patternCodes(font, doubled);
  Screen screen;
  screen.columns = columns;
  screen.content = content;
  std::vector<std::uint32_t> dots(static_cast<std::size_t>(cellWidth) * 16);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column) {
      std::vector<std::uint32_t> colours;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < cellWidth; ++x) {
          const std::uint32_t c = sample(image, content, column * cellWidth + x, row * 16 + y);
          dots[static_cast<std::size_t>(y * cellWidth + x)] = c;
          bool seen = false;
          for (std::uint32_t k : colours) seen = seen || k == c;
          if (!seen) colours.push_back(c);
        }
      Cell& cell = screen.cells[static_cast<std::size_t>(row * columns + column)];
      cell = Cell{};
      // The background is black wherever black is in the cell; a cell of one other colour
      // is a full block.
      std::vector<std::uint32_t> backgrounds;
      if (colours.size() == 1) {
        backgrounds.push_back(colours[0] == 0 ? 0 : 0xFF000001u);
      } else if (colours.size() == 2) {
        if (colours[0] == 0 || colours[1] == 0)
          backgrounds.push_back(0);
        else
          backgrounds = colours;
      }
      for (std::uint32_t bg : backgrounds) {
        Pattern p{};
        std::uint32_t fg = 0;
        bool hasFg = false;
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < cellWidth; ++x) {
            const std::uint32_t c = dots[static_cast<std::size_t>(y * cellWidth + x)];
            if (c == bg) continue;
            p[static_cast<std::size_t>(y)] |= 1u << (cellWidth - 1 - x);
            fg = c;
            hasFg = true;
          }
        const auto found = codes.find(p);
        if (found == codes.end()) continue;
        cell.code = static_cast<std::uint8_t>(found->second);
        cell.matched = true;
        cell.foreground = hasFg ? paletteIndex(fg) : -1;
        cell.background = bg == 0xFF000001u ? 0 : paletteIndex(bg);
        break;
      }
      if (!cell.matched) ++screen.unmatched;
    }
  }
  return screen;
}

Screen read(const Image& image, const PcFont& font) {
  std::vector<Rect> candidates;
  candidates.push_back({0, 0, image.width, image.height});
  auto centred = [&](int w, int h) {
    if (w > 0 && h > 0 && w <= image.width && h <= image.height)
      candidates.push_back({(image.width - w) / 2, (image.height - h) / 2, w, h});
  };
  const int fitWidth = std::min(image.width, image.height * 4 / 3);
  centred(fitWidth, fitWidth * 3 / 4);
  centred(image.height * 4 / 3, image.height);
  centred(image.width, image.width * 3 / 4);
  for (int k = 1; k <= 8; ++k) {
    centred(720 * k, 540 * k);
    centred(720 * k, 400 * k);
  }
  Screen best;
  long bestScore = -1;
  for (const Rect& r : candidates)
    for (int columns : {40, 80}) {
      Screen s = readAt(image, font, r, columns);
      // Matched cells first, then cells with a glyph (a place that misses the picture reads
      // as blanks), both counted in 80ths of a row so that 80 columns do not win by having
      // more cells.
      int shown = 0;
      for (int i = 0; i < columns * 25; ++i)
        shown += s.cells[static_cast<std::size_t>(i)].foreground >= 0;
      const long score = static_cast<long>(columns * 25 - s.unmatched) * (80 / columns) * 4096 +
                         shown * (80 / columns);
      if (score > bestScore) {
        bestScore = score;
        best = s;
      }
    }
  return best;
}

}  // namespace screenreader
