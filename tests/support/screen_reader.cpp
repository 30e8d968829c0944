#include "screen_reader.h"

#include <cmath>
#include <map>
#include <vector>

#include "host/pixels/pixel_render.h"
#include "host/pixels/pixel_scale.h"
#include "host/screen/cp437.h"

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

// The distinct glyph patterns in the order of preference above.
std::vector<std::pair<Pattern, int>> patternList(const PcFont& font, bool doubled) {
  std::vector<std::pair<Pattern, int>> list;
  std::map<Pattern, int> seen;
  std::vector<int> order;
  for (int c = 32; c < 127; ++c) order.push_back(c);
  for (int c : {15, 196, 219, 249}) order.push_back(c);
  for (int c = 0; c < 256; ++c) order.push_back(c);
  for (int c : order) {
    const Pattern p = glyphPattern(font, c, doubled);
    if (seen.emplace(p, c).second) list.emplace_back(p, c);
  }
  return list;
}

// The taps of the target pixels that take dots only from first .. first + length - 1, at
// most `most` of them, evenly spread.
struct Taps {
  std::vector<int> pixel;
  std::vector<std::vector<std::pair<int, double>>> dots;  // dot offset in the cell, weight
};

Taps insideTaps(const ScaleAxis& a, int first, int length, int most) {
  std::vector<int> inside;
  for (int t = 0; t < a.target; ++t) {
    const int f = a.first[static_cast<std::size_t>(t)];
    if (f >= first && f + a.count[static_cast<std::size_t>(t)] <= first + length)
      inside.push_back(t);
  }
  Taps taps;
  const std::size_t n = std::min<std::size_t>(inside.size(), static_cast<std::size_t>(most));
  for (std::size_t i = 0; i < n; ++i) {
    const int t = inside[i * inside.size() / n];
    const std::size_t ti = static_cast<std::size_t>(t);
    std::vector<std::pair<int, double>> d;
    for (int k = 0; k < a.count[ti]; ++k)
      d.emplace_back(a.first[ti] + k - first,
                     a.weights[static_cast<std::size_t>(a.offset[ti] + k)] / 256.0);
    taps.pixel.push_back(t);
    taps.dots.push_back(std::move(d));
  }
  return taps;
}

int nearestPalette(double r, double g, double b, double& distance) {
  int best = -1;
  distance = 1e18;
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t c = paletteRgb(i);
    const double dr = r - (c >> 16), dg = g - ((c >> 8) & 0xFF), db = b - (c & 0xFF);
    const double d = dr * dr + dg * dg + db * db;
    if (d < distance) {
      distance = d;
      best = i;
    }
  }
  distance = std::sqrt(distance);
  return best;
}

// Reads a cell of a picture scaled by the pixel display's sharp scaling (blended pixels, or
// averaged below 1x), on black: each glyph of the font put through the same scaling, the one
// that explains the pixels inside the cell best, in the colour that fits it best.
Cell readScaledCell(const Image& image, const Rect& content, const ScaleAxis& across,
                    const ScaleAxis& down, const std::vector<std::pair<Pattern, int>>& glyphs,
                    int cellWidth, int row, int column) {
  const Taps tx = insideTaps(across, column * cellWidth, cellWidth, 12);
  const Taps ty = insideTaps(down, row * 16, 16, 12);
  Cell cell;
  if (tx.pixel.empty() || ty.pixel.empty()) return cell;
  const std::size_t nx = tx.pixel.size(), ny = ty.pixel.size();
  std::vector<double> seen(nx * ny * 3);
  for (std::size_t j = 0; j < ny; ++j)
    for (std::size_t i = 0; i < nx; ++i) {
      const long x = content.x + tx.pixel[i], y = content.y + ty.pixel[j];
      for (int c = 0; c < 3; ++c)
        seen[(j * nx + i) * 3 + static_cast<std::size_t>(c)] =
            x < 0 || y < 0 || x >= image.width || y >= image.height
                ? 0
                : image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 +
                             static_cast<std::size_t>(c)];
    }
  double dark = 0;
  for (const double v : seen) dark = std::max(dark, v);
  if (dark == 0) {  // black inside: a blank
    cell.matched = true;
    return cell;
  }
  double bestError = 1e300, bestFg[3] = {0, 0, 0};
  int bestCode = ' ';
  std::vector<double> ink(nx * ny);
  for (const auto& [pattern, code] : glyphs) {
    for (std::size_t j = 0; j < ny; ++j)
      for (std::size_t i = 0; i < nx; ++i) {
        double v = 0;
        for (const auto& [dy, wy] : ty.dots[j])
          for (const auto& [dx, wx] : tx.dots[i])
            if ((pattern[static_cast<std::size_t>(dy)] >> (cellWidth - 1 - dx)) & 1) v += wy * wx;
        ink[j * nx + i] = v;
      }
    double ii = 0, oi[3] = {0, 0, 0}, oo = 0;
    for (std::size_t p = 0; p < nx * ny; ++p) {
      ii += ink[p] * ink[p];
      for (int c = 0; c < 3; ++c) {
        const double o = seen[p * 3 + static_cast<std::size_t>(c)];
        oi[c] += o * ink[p];
        oo += o * o;
      }
    }
    // The least-squares colour for this glyph, and what is left unexplained.
    double error = oo, fg[3] = {0, 0, 0};
    if (ii > 0)
      for (int c = 0; c < 3; ++c) {
        fg[c] = oi[c] / ii;
        error -= oi[c] * oi[c] / ii;
      }
    if (error < bestError - 1e-6) {
      bestError = error;
      bestCode = code;
      for (int c = 0; c < 3; ++c) bestFg[c] = fg[c];
    }
  }
  const double rms = std::sqrt(std::max(0.0, bestError) / static_cast<double>(nx * ny * 3));
  double distance = 0;
  const int fg = nearestPalette(bestFg[0], bestFg[1], bestFg[2], distance);
  cell.code = static_cast<std::uint8_t>(bestCode);
  cell.background = 0;
  const bool blank = bestFg[0] + bestFg[1] + bestFg[2] < 1e-9;
  cell.foreground = blank ? -1 : (distance <= 24 ? fg : -1);
  cell.matched = rms <= 10 && (blank || cell.foreground >= 0);
  return cell;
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

namespace {

// Each dot sampled at its centre and the cell matched exactly: pictures scaled by whole
// factors or by nearest neighbour.
Screen readExactly(const Image& image, const PcFont& font, const Rect& content, int columns) {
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

}  // namespace

Screen readAt(const Image& image, const PcFont& font, const Rect& content, int columns) {
  Screen screen = readExactly(image, font, content, columns);
  // At whole multiples every dot is whole: what does not match exactly is no glyph.
  const bool blended = content.width % frameWidth != 0 || content.height % frameHeight != 0;
  if (screen.unmatched == 0 || !blended || content.width <= 0 || content.height <= 0) return screen;
  const bool doubled = columns == 40;
  const int cellWidth = doubled ? 18 : 9;
  const ScaleAxis across = scaleAxis(frameWidth, content.width);
  const ScaleAxis down = scaleAxis(frameHeight, content.height);
  const std::vector<std::pair<Pattern, int>> glyphs = patternList(font, doubled);
  screen.unmatched = 0;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < columns; ++column) {
      Cell& cell = screen.cells[static_cast<std::size_t>(row * columns + column)];
      if (!cell.matched)
        cell = readScaledCell(image, content, across, down, glyphs, cellWidth, row, column);
      if (!cell.matched) ++screen.unmatched;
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
  // Matched cells first, then cells with a glyph (a place that misses the picture reads as
  // blanks), both counted in 80ths of a row so that 80 columns do not win by having more cells.
  auto score = [](const Screen& s) {
    int shown = 0;
    for (int i = 0; i < s.columns * 25; ++i)
      shown += s.cells[static_cast<std::size_t>(i)].foreground >= 0;
    return static_cast<long>(s.columns * 25 - s.unmatched) * (80 / s.columns) * 4096 +
           shown * (80 / s.columns);
  };
  Screen best;
  long bestScore = -1;
  auto consider = [&](Screen s) {
    const long sc = score(s);
    if (sc > bestScore) {
      bestScore = sc;
      best = s;
    }
  };
  for (const Rect& r : candidates)
    for (int columns : {40, 80}) consider(readExactly(image, font, r, columns));
  // A picture scaled with blending, where the pixel display puts it (the largest 4:3
  // rectangle, centred): read cell by cell against the scaled glyphs.
  const DirtyRect fit = fitFourThree(image.width, image.height);
  if (fit.width % frameWidth != 0 || fit.height % frameHeight != 0)
    for (int columns : {40, 80})
      consider(readAt(image, font, {fit.x, fit.y, fit.width, fit.height}, columns));
  return best;
}

}  // namespace screenreader
