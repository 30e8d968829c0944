// make_icon FONT OUT.png SIZE: draws the game's icon, the lamp board as the game draws it
// with a lamp lit at each side, through the pixel renderer with the PC font, cut to the board
// and scaled down to SIZE x SIZE at the shape a PC monitor gives it. Up to 64 pixels, where
// scaling would blur the lamps into the rungs, the board is drawn anew at that size: the nine
// rungs as lines and the lit lamps as squares. OUT.h instead of OUT.png: the RGBA bytes as a
// C++ header, for the window's own icon.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/lamp_board.h"
#include "console/text_screen.h"
#include "host/pixels/pc_font.h"
#include "host/pixels/pixel_render.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: make_icon FONT OUT.png SIZE\n", stderr);
    return 2;
  }
  const int size = std::atoi(argv[3]);
  if (size < 16 || size > 1024) {
    std::fputs("make_icon: SIZE must be 16 to 1024\n", stderr);
    return 2;
  }
  PcFont font;
  std::string error;
  if (!loadPsfFont(argv[1], font, error)) {
    std::fprintf(stderr, "make_icon: %s\n", error.c_str());
    return 1;
  }
  TextScreen screen;
  setColumns(screen, 40);
  clearScreen(screen);
  drawBoard(screen, 3);
  // A turn's result: three digits in common, two in place.
  setColor(screen, rungColor(3, 4));
  moveTo(screen, boardRow(3), leftLampColumn);
  printText(screen, std::string(1, litLamp), false);
  setColor(screen, rungColor(2, 4));
  moveTo(screen, boardRow(2), rightLampColumn);
  printText(screen, std::string(1, litLamp), false);

  PixelFrame frame;
  drawScreen(frame, font, screen.frame.cells, screen.frame.columns, true);

  // The board: columns 9 to 33, rows 5 to 21, with a margin of half a cell. A dot is 1.35
  // times as tall as wide on a 4:3 monitor; the square is fitted to the wider side.
  const double left = (leftLampColumn - 1.5) * 18, right = (rightLampColumn + 0.5) * 18;
  const double top = (boardRow(8) - 1.5) * 16, bottom = (boardRow(0) + 0.5) * 16;
  const double aspect = 1.35;
  const double side = std::max(right - left, (bottom - top) * aspect);
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  // Each pixel of the icon is the average of the dots it covers, so that lines one dot thin
  // stay visible.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4, 0);
  const double step = side / size;
  const int samples = 8;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0};
      for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx) {
          const double fx = cx - side / 2 + (x + (sx + 0.5) / samples) * step;
          const double fy = cy + (-side / 2 + (y + (sy + 0.5) / samples) * step) / aspect;
          if (fx < 0 || fy < 0 || fx >= frameWidth || fy >= frameHeight) continue;
          const std::uint8_t* d = &frame.rgba[(static_cast<std::size_t>(fy) * frameWidth +
                                               static_cast<std::size_t>(fx)) *
                                              4];
          for (int i = 0; i < 3; ++i) sum[i] += d[i];
        }
      std::uint8_t* p = &out[(static_cast<std::size_t>(y) * size + x) * 4];
      for (int i = 0; i < 3; ++i) {
        // Brightened a little: averaging thins the lines' colour.
        const double v = std::min(255.0, 1.6 * sum[i] / (samples * samples));
        p[i] = static_cast<std::uint8_t>(v);
      }
      p[3] = 255;
    }

  if (size <= 64) {
    // Drawn at the size: rungs one pixel or more thick, lamps a square standing out of them.
    std::fill(out.begin(), out.end(), 0);
    auto put = [&](int x, int y, std::uint32_t rgb) {
      if (x < 0 || y < 0 || x >= size || y >= size) return;
      std::uint8_t* p = &out[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = static_cast<std::uint8_t>(rgb >> 16);
      p[1] = static_cast<std::uint8_t>(rgb >> 8);
      p[2] = static_cast<std::uint8_t>(rgb);
      p[3] = 255;
    };
    for (int i = 0; i < size * size; ++i) out[static_cast<std::size_t>(i) * 4 + 3] = 255;
    const int thick = std::max(1, size / 24), lamp = std::max(3, size / 7);
    const int left = lamp + 1, right = size - lamp - 2;
    auto rungY = [&](int n) { return 1 + (8 - n) * (size - 2 - thick) / 8; };
    for (int n = 0; n <= 8; ++n)
      for (int y = rungY(n); y < rungY(n) + thick; ++y)
        for (int x = left; x <= right; ++x) put(x, y, paletteRgb(rungColor(n, 4) % 16));
    auto square = [&](int cx, int n) {
      const int cy = rungY(n) + thick / 2;
      for (int y = cy - lamp / 2; y < cy - lamp / 2 + lamp; ++y)
        for (int x = cx - lamp / 2; x < cx - lamp / 2 + lamp; ++x) put(x, y, paletteRgb(15));
    };
    square(lamp / 2, 3);
    square(size - 1 - lamp / 2, 2);
  }

  const std::string outPath = argv[2];
  if (outPath.size() > 2 && outPath.substr(outPath.size() - 2) == ".h") {
    FILE* f = std::fopen(outPath.c_str(), "w");
    if (!f) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", outPath.c_str());
      return 1;
    }
    std::fprintf(f, "// Made by make_icon: the window's icon, RGBA.\n#pragma once\n");
    std::fprintf(f, "inline constexpr int windowIconSize = %d;\n", size);
    std::fprintf(f, "inline constexpr unsigned char windowIcon[] = {");
    for (std::size_t i = 0; i < out.size(); ++i)
      std::fprintf(f, "%s%u,", i % 16 == 0 ? "\n" : "", out[i]);
    std::fprintf(f, "\n};\n");
    return std::fclose(f) == 0 ? 0 : 1;
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, outPath.c_str(), 0, out.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[2], image.message);
    return 1;
  }
  return 0;
}
