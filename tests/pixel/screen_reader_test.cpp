// The screen reader gets back the cells the renderer drew, through the scalings a host uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/pixels/pixel_render.h"
#include "installed_font.h"
#include "screen_reader.h"

namespace {

// A lamp board row, a title bar and some text, in several colours.
// Rows and columns from 1.
ScreenCells sampleCells() {
  ScreenCells cells{};
  const std::string text = "GUESS: [12 ]";
  for (std::size_t i = 0; i < text.size(); ++i)
    cells[25][i + 1] = {static_cast<std::uint8_t>(text[i]), 14};
  cells[5][9] = {15, 14};
  for (int c = 10; c < 20; ++c) cells[5][c] = {196, 1};
  cells[5][20] = {249, 4};
  for (int c = 1; c < 11; ++c) cells[1][c] = {219, 12};
  cells[2][1] = {'Z', 0x8F};
  return cells;
}

// The picture scaled by nearest neighbour into rect within a black image.
std::vector<std::uint8_t> placed(const PixelFrame& frame, int width, int height,
                                 screenreader::Rect r) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4, 0);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      // Each pixel shows the dot under its centre, as a GPU samples.
      const int sx = (2 * x + 1) * frameWidth / (2 * r.width),
                sy = (2 * y + 1) * frameHeight / (2 * r.height);
      std::memcpy(&out[(static_cast<std::size_t>(r.y + y) * width + r.x + x) * 4],
                  &frame.rgba[(static_cast<std::size_t>(sy) * frameWidth + sx) * 4], 4);
    }
  return out;
}

}  // namespace

TEST(ScreenReader, ReadsBackWhatWasDrawnAtEveryScale) {
  struct Case {
    int columns, width, height;
    screenreader::Rect rect;
  };
  // clang-format off
  const Case cases[] = {
      {40, 720, 400, {0, 0, 720, 400}},       // the picture itself
      {80, 720, 400, {0, 0, 720, 400}},
      {40, 1000, 600, {100, 0, 800, 600}},    // fitted at 4:3, bars left and right
      {40, 1440, 1200, {0, 60, 1440, 1080}},  // twice 720 x 540, bars above and below
      {80, 1100, 900, {3, 37, 1080, 810}},    // off centre, given explicitly
  };
  // clang-format on
  for (const Case& c : cases) {
    const ScreenCells cells = sampleCells();
    PixelFrame frame;
    drawScreen(frame, font(), cells, c.columns, true);
    const std::vector<std::uint8_t> rgba = placed(frame, c.width, c.height, c.rect);
    const screenreader::Image image{rgba.data(), c.width, c.height};
    const bool centred = c.rect.x * 2 + c.rect.width == c.width;
    const screenreader::Screen s = centred ? screenreader::read(image, font())
                                           : screenreader::readAt(image, font(), c.rect, c.columns);
    ASSERT_EQ(s.columns, c.columns)
        << c.width << " read at " << s.content.x << "," << s.content.y << " " << s.content.width
        << "x" << s.content.height << " unmatched " << s.unmatched;
    EXPECT_EQ(s.unmatched, 0) << c.width;
    EXPECT_EQ(s.rowText(25).substr(0, 12), "GUESS: [12 ]");
    EXPECT_EQ(s.rowText(5), std::string(8, ' ') + "☼──────────∙" +
                                std::string(static_cast<std::size_t>(c.columns - 20), ' '));
    EXPECT_EQ(s.rowText(1).substr(0, 10 * 3), "██████████");
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= c.columns; ++column) {
        const ScreenCell& want =
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        const screenreader::Cell& got = s.at(row, column);
        EXPECT_EQ(got.code, want.code) << row << "," << column;
        if (want.code != ' ') {
          EXPECT_EQ(got.foreground, want.attribute & 0x0F) << row << "," << column;
        }
        EXPECT_EQ(got.background, 0);
      }
  }
}

TEST(ScreenReader, ADotThatIsNoGlyphIsUnmatched) {
  PixelFrame frame;
  drawScreen(frame, font(), sampleCells(), 40, true);
  // One stray dot in a blank cell, in a colour of its own.
  std::uint8_t* p =
      &frame.rgba[(static_cast<std::size_t>(10 * 16 + 3) * frameWidth + 5 * 18 + 4) * 4];
  p[0] = 0x12;
  const screenreader::Screen s = screenreader::readAt({frame.rgba.data(), frameWidth, frameHeight},
                                                      font(), {0, 0, frameWidth, frameHeight}, 40);
  EXPECT_EQ(s.unmatched, 1);
  EXPECT_EQ(s.rowText(11).substr(5, 1), "?");
}
