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
PixelCells sampleCells(int columns) {
  PixelCells cells;
  cells.columns = columns;
  for (auto& c : cells.cells) c = {' ', 7};
  const std::string text = "GUESS: [12 ]";
  for (std::size_t i = 0; i < text.size(); ++i)
    cells.at(24, static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), 14};
  cells.at(4, 8) = {15, 14};
  for (int c = 9; c < 19; ++c) cells.at(4, c) = {196, 1};
  cells.at(4, 19) = {249, 4};
  for (int c = 0; c < 10; ++c) cells.at(0, c) = {219, 12};
  cells.at(1, 0) = {'Z', 0x8F};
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
    const PixelCells cells = sampleCells(c.columns);
    PixelFrame frame;
    renderCells(frame, font(), cells, true);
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
        const PixelCell& want = cells.at(row - 1, column - 1);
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
  PixelCells cells = sampleCells(40);
  renderCells(frame, font(), cells, true);
  // One stray dot in a blank cell, in a colour of its own.
  std::uint8_t* p =
      &frame.rgba[(static_cast<std::size_t>(10 * 16 + 3) * frameWidth + 5 * 18 + 4) * 4];
  p[0] = 0x12;
  const screenreader::Screen s = screenreader::readAt({frame.rgba.data(), frameWidth, frameHeight},
                                                      font(), {0, 0, frameWidth, frameHeight}, 40);
  EXPECT_EQ(s.unmatched, 1);
  EXPECT_EQ(s.rowText(11).substr(5, 1), "?");
}
