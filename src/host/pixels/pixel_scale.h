#pragma once
// The picture scaled to the size it is shown at, sharp at every size: each axis is enlarged
// by the largest whole factor that fits with nearest neighbour, then filtered linearly to the
// target, so that every dot row and column of the PC comes out the same size to within the
// one blended pixel at its edges; below 1x each pixel is the average of the dots it covers.
// Only the pixels that depend on changed dots are computed again.
#include <cstdint>
#include <vector>

#include "host/pixels/pixel_render.h"

// How one axis of the target takes its dots: target pixel t is the weighted sum of the dots
// first[t] .. first[t] + count[t] - 1, with weights (in 256ths, summing to 256) from
// weights[offset[t]] on.
struct ScaleAxis {
  int source = 0, target = 0;
  std::vector<int> first, count, offset;
  std::vector<std::uint16_t> weights;
};

ScaleAxis scaleAxis(int source, int target);

// A picture of the frame at width x height pixels, RGBA.
struct ScaledPicture {
  int width = 0, height = 0;
  ScaleAxis across, down;
  std::vector<std::uint8_t> rgba;
};

// Brings the scaled picture up to the frame, of which the dots in `dirty` changed since the
// last call: everything when the size is new. Returns the pixels computed (empty: none).
DirtyRect scalePicture(const PixelFrame& frame, const DirtyRect& dirty, ScaledPicture& picture,
                       int width, int height);

// The largest rectangle of the 4:3 shape of a PC monitor that fits in width x height,
// centred.
DirtyRect fitFourThree(int width, int height);
