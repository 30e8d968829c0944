/*
 * Resamples the frame to another size in integer arithmetic, one axis after the other. scaleAxis
 * works out which dots each target pixel takes and with what weights; scalePicture rebuilds these
 * tables only for a new size, uses targetSpan to turn the changed dots into a range of target
 * pixels, and filters just that range across and then down. The other pixels stay from earlier
 * calls, so a change to the frame that is not covered by dirty does not reach the picture.
 * fitFourThree stands apart and only computes a rectangle.
 */
#include "host/pixels/pixel_scale.h"

#include <algorithm>
#include <cmath>

ScaleAxis scaleAxis(int source, int target) {
  ScaleAxis a;
  a.source = source;
  a.target = target;
  a.first.resize(static_cast<std::size_t>(target));
  a.count.resize(static_cast<std::size_t>(target));
  a.offset.resize(static_cast<std::size_t>(target));
  std::vector<double> w;
  for (int t = 0; t < target; ++t) {
    w.clear();
    int first = 0;
    if (target >= source) {
      // Nearest neighbour to the whole multiple, then linear from there to the target.
      const int k = target / source;
      const double whole = static_cast<double>(source) * k;
      // Maps the centre of the target pixel into the enlarged row; the half taken off makes u an
      // index whose fraction is the share of the right neighbour. For 2 dots on 5 pixels, k is 2,
      // and t = 2 gives u = 1.5, half of each dot.
      const double u = (t + 0.5) * whole / target - 0.5;
      const int i0 = static_cast<int>(std::floor(u));
      const double f = u - i0;
      // The clamp keeps the outermost pixels on the edge dots, where u can fall below 0, and
      // dividing by k leads from the enlarged row back to the dot.
      const int a0 = std::clamp(i0, 0, source * k - 1) / k;
      const int a1 = std::clamp(i0 + 1, 0, source * k - 1) / k;
      first = a0;
      if (a1 == a0) {
        w.push_back(1.0);
      } else {
        w.push_back(1.0 - f);
        w.push_back(f);
      }
    } else {
      // The dots the pixel covers, each by how much of it.
      const double from = static_cast<double>(t) * source / target;
      // For 5 dots on 2 pixels, the first pixel covers 0 to 2.5 and takes the weights 1, 1 and
      // 0.5.
      const double to = static_cast<double>(t + 1) * source / target;
      first = static_cast<int>(std::floor(from));
      for (int s = first; s < source && s < to; ++s)
        w.push_back(std::min<double>(s + 1, to) - std::max<double>(s, from));
    }
    // In 256ths that sum to exactly 256, so that an even colour stays exactly that colour.
    double sum = 0;
    for (const double x : w) sum += x;
    a.first[static_cast<std::size_t>(t)] = first;
    a.offset[static_cast<std::size_t>(t)] = static_cast<int>(a.weights.size());
    int given = 0, kept = 0;
    double carried = 0;
    for (const double x : w) {
      // The running total is rounded, not each weight, so rounding errors cannot add up. The
      // weights 1, 1 and 0.5 give totals of 102, 205 and 256, and so 102, 103 and 51.
      carried += x / sum * 256;
      const int q = static_cast<int>(std::lround(carried)) - given;
      given += q;
      a.weights.push_back(static_cast<std::uint16_t>(q));
      ++kept;
    }
    a.count[static_cast<std::size_t>(t)] = kept;
  }
  return a;
}

namespace {

// The target pixels of an axis whose dots include some of from .. from + length - 1.
void targetSpan(const ScaleAxis& a, int from, int length, int& begin, int& end) {
  // If no pixel matches, begin stays above end, which scalePicture takes as nothing to do.
  begin = a.target;
  end = 0;
  for (int t = 0; t < a.target; ++t) {
    const int f = a.first[static_cast<std::size_t>(t)];
    const int l = f + a.count[static_cast<std::size_t>(t)];
    if (l > from && f < from + length) {
      begin = std::min(begin, t);
      end = t + 1;
    }
  }
}

}  // namespace

DirtyRect scalePicture(const PixelFrame& frame, const DirtyRect& dirty, ScaledPicture& picture,
                       int width, int height) {
  // At least one pixel each way, so that neither axis is empty and the picture has something to
  // index.
  width = std::max(width, 1);
  height = std::max(height, 1);
  DirtyRect changed = dirty;
  if (picture.width != width || picture.height != height) {
    picture.width = width;
    picture.height = height;
    picture.across = scaleAxis(frameWidth, width);
    picture.down = scaleAxis(frameHeight, height);
    picture.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // No pixel of the old size can be kept, so the caller's rectangle gives way to the whole
    // frame.
    changed = {0, 0, frameWidth, frameHeight};
  }
  if (changed.empty()) return {};
  int x0, x1, y0, y1;
  targetSpan(picture.across, changed.x, changed.width, x0, x1);
  targetSpan(picture.down, changed.y, changed.height, y0, y1);
  if (x1 <= x0 || y1 <= y0) return {};
  // Across first, into 256ths, for the dot rows that the target rows take; then down.
  const ScaleAxis& ax = picture.across;
  const ScaleAxis& ay = picture.down;
  // Both ends of the dot range move only forward as the target row grows, so the first and last
  // target rows bound the dot rows needed.
  const int rowFirst = ay.first[static_cast<std::size_t>(y0)];
  const int rowLast =
      ay.first[static_cast<std::size_t>(y1 - 1)] + ay.count[static_cast<std::size_t>(y1 - 1)];
  const int spanWidth = x1 - x0;
  // 16 bits are enough for the first pass: the weights sum to 256, so a channel reaches at most
  // 255 * 256 = 65280.
  std::vector<std::uint16_t> across(static_cast<std::size_t>(rowLast - rowFirst) * spanWidth * 3);
  for (int sy = rowFirst; sy < rowLast; ++sy) {
    const std::uint8_t* src = frame.rgba.data() + static_cast<std::size_t>(sy) * frameWidth * 4;
    std::uint16_t* out = &across[static_cast<std::size_t>(sy - rowFirst) * spanWidth * 3];
    for (int tx = x0; tx < x1; ++tx, out += 3) {
      const std::size_t t = static_cast<std::size_t>(tx);
      const std::uint16_t* w = &ax.weights[static_cast<std::size_t>(ax.offset[t])];
      const std::uint8_t* p = src + static_cast<std::size_t>(ax.first[t]) * 4;
      unsigned r = 0, g = 0, b = 0;
      for (int i = 0; i < ax.count[t]; ++i, p += 4) {
        r += w[i] * p[0];
        g += w[i] * p[1];
        b += w[i] * p[2];
      }
      out[0] = static_cast<std::uint16_t>(r);
      out[1] = static_cast<std::uint16_t>(g);
      out[2] = static_cast<std::uint16_t>(b);
    }
  }
  for (int ty = y0; ty < y1; ++ty) {
    const std::size_t t = static_cast<std::size_t>(ty);
    const std::uint16_t* w = &ay.weights[static_cast<std::size_t>(ay.offset[t])];
    std::uint8_t* out = picture.rgba.data() + (static_cast<std::size_t>(ty) * width + x0) * 4;
    for (int x = 0; x < spanWidth; ++x, out += 4) {
      unsigned r = 0, g = 0, b = 0;
      for (int i = 0; i < ay.count[t]; ++i) {
        // The buffer starts at dot row rowFirst and target column x0, so both indexes are relative
        // to those.
        const std::uint16_t* p =
            &across[(static_cast<std::size_t>(ay.first[t] + i - rowFirst) * spanWidth + x) * 3];
        r += w[i] * p[0];
        g += w[i] * p[1];
        b += w[i] * p[2];
      }
      // Two passes of 256ths leave the value times 65536, and adding half of that rounds to
      // nearest. Full white gives 16711680 + 32768, which shifts down to 255 and cannot overflow
      // the byte.
      out[0] = static_cast<std::uint8_t>((r + 32768) >> 16);
      out[1] = static_cast<std::uint8_t>((g + 32768) >> 16);
      out[2] = static_cast<std::uint8_t>((b + 32768) >> 16);
      out[3] = 0xFF;
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

DirtyRect fitFourThree(int width, int height) {
  // The height first, so that a whole multiple of the 400 dot rows is kept whole.
  const int h = std::max(1, std::min(height, width * 3 / 4));
  // Adding 1 before the division by 3 rounds to the nearest width: a height of 400 gives 533 and
  // 401 gives 535. An area of 1920 x 1080 yields 1440 x 1080.
  const int w = std::max(1, std::min(width, (h * 4 + 1) / 3));
  // The spare space is halved, and an odd pixel falls to the right or the bottom. In 1920 x 1080
  // the left edge is at 240.
  return {(width - w) / 2, (height - h) / 2, w, h};
}
