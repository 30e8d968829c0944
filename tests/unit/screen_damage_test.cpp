// The damage contract: a display that copies only the damaged cells after each operation
// shows what the model holds, cell for cell and attribute for attribute, whatever the
// operations were. Random sequences of every operation, from fixed seeds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "random_screen.h"

namespace {

struct Sequence : RandomScreen {
  ScreenCells mirror{};  // built from the damage alone

  explicit Sequence(unsigned seed) : RandomScreen(seed) {
    for (auto& row : mirror)
      for (ScreenCell& cell : row) cell = ScreenCell{'?', 0x55};  // nothing shown yet
  }

  // The first cell where the mirror and the model differ, or "" when they agree.
  std::string difference() const {
    if (std::memcmp(&mirror, &screen.frame.cells, sizeof mirror) == 0) return "";
    for (int r = 1; r <= screenRows; ++r)
      for (int c = 1; c <= maxColumns; ++c) {
        const ScreenCell& shown = mirror[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        const ScreenCell& model =
            screen.frame.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        if (shown != model)
          return "row " + std::to_string(r) + " column " + std::to_string(c) + ": shown " +
                 std::to_string(shown.code) + "/" + std::to_string(shown.attribute) + ", model " +
                 std::to_string(model.code) + "/" + std::to_string(model.attribute);
      }
    return "";
  }
};

}  // namespace

TEST(ScreenDamage, AMirrorBuiltFromTheDamageAloneEqualsTheModelAfterEveryOperation) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    Sequence q(seed);
    for (int i = 0; i < 2000; ++i) {
      const std::string op = q.step();
      applyDamage(q.screen.frame, q.screen.damage, q.mirror);
      clearDamage(q.screen);
      const std::string diff = q.difference();
      if (!diff.empty())
        FAIL() << "seed " << seed << ", operation " << i << " (" << op << "): " << diff;
    }
  }
}

TEST(ScreenDamage, AskedForWholeItCopiesEverything) {
  TextScreen s;
  clearDamage(s);
  ScreenCells mirror{};
  s.frame.cells[7][3] = ScreenCell{'x', 0x8e};  // not marked
  EXPECT_FALSE(applyDamage(s.frame, s.damage, mirror).whole);
  EXPECT_EQ(mirror[7][3].code, ' ');
  EXPECT_TRUE(applyDamage(s.frame, s.damage, mirror, true).whole);
  EXPECT_EQ(mirror[7][3], s.frame.cells[7][3]);
}
