// The host-contract program (tests/support/host_contract.h) on the simulated host, where the
// seam's promises hold to the nanosecond: the same program runs on the terminal, the window
// and the page in tests/e2e/test_host_contract.sh and tests/browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/sim_host.h"
#include "host_contract.h"

namespace {

struct Shown {
  std::int64_t at;
  ScreenFrame display;
};

TEST(HostContract, OnTheSimulatedHostEveryPromiseHoldsToTheNanosecond) {
  sim::reset(sim::clockTime(12, 0, 0));
  std::vector<Shown> shown;
  sim::host().onPresent = [&](sim::SimHost& h) { shown.push_back({h.now, h.display}); };
  sim::typeAt(1 * sim::seconds, "ab");
  sim::typeAt(1 * sim::seconds, "ba");
  sim::typeAt(1500 * sim::ms, "1\x7f\x1bOP");  // 1, Backspace, F1
  sim::typeAt(2 * sim::seconds, "\x1b");
  const ProgramExit outcome = runHostContract();
  EXPECT_EQ(outcome.status, 0);
  ASSERT_GE(shown.size(), 4u);

  // The wait with a deadline ended at it, once; the keys' waits ended as each key came.
  auto firstWith = [&](int row, const std::string& text) -> const Shown* {
    for (const Shown& s : shown) {
      std::string r;
      for (int c = 1; c <= static_cast<int>(text.size()); ++c)
        r += static_cast<char>(s.display.cells[row][c].code);
      if (r == text) return &s;
    }
    return nullptr;
  };
  const Shown* ready = firstWith(24, "READY");
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->at, contractDeadlineNanos);
  ASSERT_NE(firstWith(2, "DEADLINE: 1 WAKES OK"), nullptr);
  const Shown* ab = firstWith(23, "KEYS: abba");
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(ab->at, 1 * sim::seconds);
  const Shown* one = firstWith(23, "KEYS: abba1??");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->at, 1500 * sim::ms);

  // The last 40-column picture: the pattern, every key once and in order; then the screen
  // given back.
  const ScreenFrame& last = shown[shown.size() - 2].display;
  EXPECT_EQ(last.columns, 40);
  for (int r = contractFirstRow; r <= contractLastRow; ++r)
    for (int c = 1; c <= 40; ++c)
      ASSERT_EQ(last.cells[r][c].code, contractCode(r, c)) << r << "," << c;
  std::string keys;
  for (int c = 1; c <= 40; ++c) keys += static_cast<char>(last.cells[23][c].code);
  EXPECT_EQ(keys, "KEYS: abba1??" + std::string(27, ' '));
  EXPECT_EQ(shown.back().display.columns, 80);
  EXPECT_TRUE(shown.back().display.cursorVisible);
  EXPECT_EQ(sim::host().now, 2 * sim::seconds + 100 * sim::ms);  // Esc, after the escape delay
}

}  // namespace
