#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/lamp_board.h"
#include "flow/level_selection.h"
#include "flow/replay_menu.h"
#include "host/sim/sim_host.h"
#include "play/guess_entry.h"
#include "sim_support.h"

using simtest::displayCell;

namespace {

// The menu over a finished game at skill 1, with the traps as a game leaves them: F5's handler
// from the level selection screen still set, both keys disarmed.
struct ReplayMenu : ::testing::Test {
  Console io;
  GameState g;

  void SetUp() override {
    io = Console{};
    g = GameState{};
    simtest::preparePlayScreen(io, sim::clockTime(16, 0, 0));
    g.skill = 1;
    drawBoard(io.screen, g.skill);
    moveTo(io.screen, 12, 1);
    printText(io.screen, "ROW12", false);
    moveTo(io.screen, 24, 1);
    printText(io.screen, "ANSWER: 42  ", false);
    setKeyHandler(io.traps, 5, [this] { startKeyHandler(g); });
    g.startRequested = -1;  // what the level selection screen left
  }
  FlowStep run() { return runReplayMenu(g, io); }
};

}  // namespace

TEST_F(ReplayMenu, WritesTheTwoChoicesBesideTheFinishedGame) {
  sim::typeAt(1 * sim::seconds, simkeys::f5);
  EXPECT_EQ(run(), FlowStep::NewGame);
  const std::vector<std::string> lines = {"<F5>  ", "AGAIN ", "ROW12",
                                          "<F1>  ", "CHANGE", "LEVELS"};
  for (int i = 0; i < 6; ++i) {
    const int row = 10 + i;
    EXPECT_EQ(sim::rowText(row, 1, static_cast<int>(lines[static_cast<std::size_t>(i)].size())),
              lines[static_cast<std::size_t>(i)])
        << row;
    if (row != 12) {
      EXPECT_EQ(displayCell(row, 1).attribute, 14) << row;
    }
  }
  // The board and the answer stay.
  EXPECT_EQ(sim::rowText(11, 9, 22), "\xf9\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4 5 ");
  EXPECT_EQ(sim::rowText(24, 1, 10), "ANSWER: 42");
}

TEST_F(ReplayMenu, TheKeyHandledFirstDecidesAndF5WinsOverF1) {
  struct Case {
    std::vector<std::string> chunks;  // all arriving between the same two checks
    FlowStep next;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{simkeys::f5}, FlowStep::NewGame},
      {{simkeys::f1}, FlowStep::LevelSelection},
      {{simkeys::f1 + simkeys::f5}, FlowStep::NewGame},
      {{simkeys::f5, simkeys::f1}, FlowStep::NewGame},
      {{simkeys::f1 + simkeys::f1}, FlowStep::LevelSelection},  // two presses, one event
  };
  // clang-format on
  for (const Case& c : cases) {
    SetUp();
    for (const std::string& chunk : c.chunks) sim::typeAt(2 * sim::seconds, chunk);
    EXPECT_EQ(run(), c.next) << c.chunks.size() << " " << c.chunks[0].size();
    EXPECT_EQ(sim::host().now, 2 * sim::seconds);
    EXPECT_TRUE(sim::host().tones.empty());
  }
}

TEST_F(ReplayMenu, OtherKeysWaitInTheBufferForTheNextScreen) {
  sim::typeAt(1 * sim::seconds, " 7" + simkeys::enter + simkeys::esc);
  sim::typeAt(5 * sim::seconds, simkeys::f1);
  int reads = 0;
  sim::host().onRead = [&](sim::SimHost&) { ++reads; };
  EXPECT_EQ(run(), FlowStep::LevelSelection);
  EXPECT_LT(reads, 40);  // it slept between the keys instead of polling
  for (const char* key : {" ", "7", "\r", "\x1b", ""}) EXPECT_EQ(readKey(io), key);
  EXPECT_TRUE(io.traps.slots[1].enabled);
  EXPECT_TRUE(io.traps.slots[5].enabled);
}

TEST_F(ReplayMenu, ASecondF5HandledAfterTheWaitLeavesNeitherFlagAndEnds) {
  sim::typeAt(1 * sim::seconds, simkeys::f5);
  // The second press arrives at the first read after the first press's handler has run: the
  // check between the end of the wait and the tests.
  bool typed = false;
  sim::host().onRead = [&](sim::SimHost& h) {
    if (h.now >= 1 * sim::seconds && g.startRequested != 0 && !typed) {
      typed = true;
      sim::typeNow(simkeys::f5);
    }
  };
  EXPECT_EQ(run(), FlowStep::End);
  EXPECT_TRUE(typed);
  EXPECT_EQ(g.startRequested, 0);
  EXPECT_EQ(g.changeLevelRequested, 0);
}
