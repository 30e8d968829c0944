// The pixel display against the game's text screen: after any sequence of screen operations
// and blink phases its copy of the cells equals the model, its picture equals one drawn from
// scratch, and the rectangle it hands the front end covers every changed dot and no cell
// whose dots stayed the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/pixels/pixel_display.h"
#include "installed_font.h"
#include "random_screen.h"

namespace {

// The cells (in the dots of the picture) holding every dot that differs between two pictures.
DirtyRect changedCells(const PixelFrame& before, const PixelFrame& after, int columns) {
  DirtyRect changed;
  for (int row = 1; row <= screenRows; ++row)
    for (int column = 1; column <= columns; ++column) {
      const DirtyRect r = cellRect(columns, row, column);
      for (int y = r.y; y < r.y + r.height; ++y) {
        const std::size_t i = (static_cast<std::size_t>(y) * frameWidth + r.x) * 4;
        if (std::memcmp(&before.rgba[i], &after.rgba[i], static_cast<std::size_t>(r.width) * 4)) {
          changed = unite(changed, r);
          break;
        }
      }
    }
  return changed;
}

std::string text(const DirtyRect& r) {
  return r.empty() ? "nothing"
                   : std::to_string(r.width) + "x" + std::to_string(r.height) + " at " +
                         std::to_string(r.x) + "," + std::to_string(r.y);
}

bool sameRect(const DirtyRect& a, const DirtyRect& b) {
  if (a.empty() || b.empty()) return a.empty() == b.empty();
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

TEST(PixelDisplay, AfterEveryPresentAndBlinkTheCopyThePictureAndTheDirtyRectangleAreRight) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    RandomScreen q(seed);
    PixelDisplay d;
    d.font = font();
    std::int64_t now = 1'000'000'000;
    PixelFrame before = d.frame;
    for (int i = 0; i < 300; ++i) {
      std::string what;
      bool whole = false;
      // Time goes on by up to two blink phases, at random or exactly to a toggle.
      const int wait = q.pick(0, 5);
      if (wait == 1) now += q.pick(1, 2 * static_cast<int>(blinkPhaseNanos / 1000)) * 1000LL;
      if (wait == 2 && d.started) now = nextBlinkToggle(d.blink, now);
      if (d.started && q.pick(0, 3) == 0) {
        updateBlink(d, now);
        what = "blink";
      } else {
        // One to three operations a present, in blinking text far more often than the game
        // writes it, so that the phases matter.
        for (int n = q.pick(1, 3); n > 0; --n) {
          if (q.pick(0, 2) == 0) setColor(q.screen, q.pick(16, 31));
          what += q.step() + " ";
        }
        if (q.pick(0, 19) == 0) {
          // Damage that names everything, with a cell changed that no span names.
          q.screen.frame.cells[static_cast<std::size_t>(q.pick(1, 25))][1] =
              ScreenCell{static_cast<std::uint8_t>(q.pick(0, 255)), 0x0E};
          q.screen.damage.whole = true;
          what += "whole";
        }
        whole = !d.started || q.screen.damage.whole || q.screen.frame.columns != d.columns;
        presentScreen(d, q.screen.frame, q.screen.damage, now);
        clearDamage(q.screen);
      }
      const std::string where =
          "seed " + std::to_string(seed) + ", step " + std::to_string(i) + " (" + what + ")";
      ASSERT_EQ(std::memcmp(&d.cells, &q.screen.frame.cells, sizeof d.cells), 0)
          << where << ": the display's copy of the cells differs from the model";
      PixelFrame fresh;
      drawScreen(fresh, font(), q.screen.frame.cells, q.screen.frame.columns,
                 blinkShownAt(d.blink, now));
      ASSERT_TRUE(fresh.rgba == d.frame.rgba)
          << where << ": the picture differs from one drawn anew";
      const DirtyRect dirty = takeDirty(d);
      if (whole) {
        EXPECT_TRUE(sameRect(dirty, {0, 0, frameWidth, frameHeight}))
            << where << ": " << text(dirty);
      } else {
        const DirtyRect changed = changedCells(before, d.frame, d.columns);
        ASSERT_TRUE(sameRect(dirty, changed))
            << where << ": dirty " << text(dirty) << ", changed " << text(changed);
      }
      before = d.frame;
    }
  }
}

TEST(PixelDisplay, ThePictureChangesByItselfOnlyWhileABlinkingGlyphShows) {
  struct Case {
    ScreenCell cell;
    bool changes;
  };
  const Case cases[] = {
      {{'8', 0x8F}, true},   // white, blinking
      {{' ', 0x8F}, false},  // a blinking blank
      {{'8', 0x80}, false},  // blinking black on black
      {{'8', 0x0F}, false},  // steady
      {{196, 0x8E}, true},   // a blinking rung
  };
  for (const Case& c : cases) {
    PixelDisplay d;
    d.font = font();
    ScreenFrame frame;
    frame.columns = 40;
    frame.cells[17][20] = c.cell;
    const std::int64_t start = 5'000'000'000;
    EXPECT_EQ(nextChange(d, start), INT64_MAX) << "nothing presented yet";
    presentScreen(d, frame, ScreenDamage{}, start);
    takeDirty(d);
    const std::string what = std::to_string(c.cell.code) + "/" + std::to_string(c.cell.attribute);
    if (!c.changes) {
      EXPECT_EQ(nextChange(d, start), INT64_MAX) << what;
      continue;
    }
    // From the first present on: the glyph shows for a phase, then hides.
    EXPECT_EQ(nextChange(d, start), start + blinkPhaseNanos) << what;
    const std::int64_t late = start + blinkPhaseNanos + 5;
    EXPECT_EQ(nextChange(d, late), late) << what << ": a toggle is due";
    updateBlink(d, late);
    EXPECT_TRUE(sameRect(takeDirty(d), cellRect(40, 17, 20))) << what;
    EXPECT_EQ(nextChange(d, late), start + 2 * blinkPhaseNanos) << what;
  }
}
