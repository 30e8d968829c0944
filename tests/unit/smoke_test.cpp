/*
 * Runs the whole program once on the simulated host, with its one key queued beforehand, and
 * checks the exit status and the display left behind.
 */
#include <gtest/gtest.h>

#include "flow/program.h"
#include "host/sim/sim_host.h"

TEST(Program, RunsFromStartToExitAndLeavesAPlainScreen) {
  sim::reset(sim::clockTime(12, 0, 0));
  sim::typeAt(0, " ");  // Space: the level selection screen quits at its first pass
  const ProgramExit outcome = runProgram();
  EXPECT_EQ(outcome.status, 0);
  const ScreenFrame& d = sim::host().display;
  EXPECT_EQ(d.columns, 80);
  EXPECT_TRUE(d.cursorVisible);
  EXPECT_EQ(d.currentColor, 7);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(sim::rowText(r), std::string(80, ' ')) << r;
}
