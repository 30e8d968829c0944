#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/game_clock.h"
#include "console/lamp_board.h"
#include "flow/program.h"
#include "host/sim/sim_host.h"
#include "sim_support.h"

using simtest::displayCell;

namespace {

const std::string titleRow = std::string(16, ' ') + "ZELTRAN" + std::string(17, ' ');
const std::string sloganRow =
    std::string(6, ' ') + "I AM PROGRAMMED TO BEAT YOU" + std::string(7, ' ');

// Whole runs of the program on the simulated host.
struct WholeRun : ::testing::Test {
  std::int64_t start = 0;
  simtest::TimedActions actions;
  // Watches every update: once the title band is complete it must stay until the exit
  // begins (its first step puts the cursor on row 1, which nothing else reaches).
  bool bandComplete = false;
  bool exitBegun = false;
  int bandChanges = 0;
  int titleRedraws = 0;
  int gameScreens = 0;

  void at(std::int64_t timeOfDay) {
    start = timeOfDay;
    sim::reset(timeOfDay);
    actions.install();
    sim::host().onPresent = [this](sim::SimHost& h) {
      const bool band = sim::rowText(1, 1, 40) == titleRow && sim::rowText(2, 1, 40) == sloganRow;
      if (!bandComplete) {
        bandComplete = band && h.display.columns == 40;
        return;
      }
      if (h.display.cursorRow == 1) exitBegun = true;
      if (exitBegun) return;
      if (!band) ++bandChanges;
      if (sim::rowText(9, 1, 40).find('\xdb') != std::string::npos) ++titleRedraws;
      if (sim::rowText(3, 1, 5) == "TURN:") ++gameScreens;
    };
  }
  std::int64_t tickTime(int k) const { return tickStart(tickAt(start) + k) - start; }
  ProgramExit run() {
    const ProgramExit outcome = runProgram();
    EXPECT_EQ(outcome.message, nullptr) << outcome.message;
    return outcome;
  }
  static void expectPlainScreen(ScreenColor color) {
    const ScreenFrame& d = sim::host().display;
    EXPECT_EQ(d.columns, 80);
    EXPECT_TRUE(d.cursorVisible);
    EXPECT_EQ(d.currentColor, color);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(sim::rowText(r), std::string(80, ' ')) << r;
  }
  // The level selection screen is up, with the skill and its marker as given.
  static void expectLevelScreen(int skill) {
    EXPECT_EQ(sim::rowText(10, 1, 5), "SKILL");
    EXPECT_EQ(sim::rowText(11, 1, 4), "  " + std::to_string(skill) + " ");
    const int marker = boardRow(skill + 1);
    EXPECT_EQ(displayCell(marker, labelColumn + 1).attribute, attributeOf(31));
    EXPECT_EQ(displayCell(marker, labelColumn + 1).code, '0' + skill + 1);
  }
  // A game board drawn for a skill: the rungs above the code length are blue.
  static void expectBoardForSkill(int skill) {
    for (int n = 0; n <= 8; ++n)
      EXPECT_EQ(displayCell(boardRow(n), leftLampColumn + 1).attribute, n > skill + 1 ? 1 : 14)
          << n;
  }
};

}  // namespace

TEST_F(WholeRun, TheTitleTakesItsTicksAndASpaceTypedDuringItQuitsAfterTheFirstTone) {
  struct Case {
    int hour;
    std::int64_t spaceAt;  // before the pause, so it does not cut it short
    int ticks;
  };
  // At 01:00 every wait of the title takes its tick: 160 reveal steps, the 36-tick pause, 27
  // sparkle steps and 14 slogan steps. At 20:00 the reveal and sparkle waits are lost.
  for (const Case c : {Case{1, 1 * sim::seconds, 160 + 36 + 27 + 14}, Case{20, 0, 36 + 14}}) {
    at(sim::clockTime(c.hour, 0, 0));
    sim::typeAt(c.spaceAt, simkeys::space);
    EXPECT_EQ(run().status, 0);
    const auto& tones = sim::host().tones;
    ASSERT_EQ(tones.size(), 1u) << c.hour;
    EXPECT_EQ(tones[0].queuedAt, tickTime(c.ticks)) << c.hour;
    EXPECT_EQ(sim::host().now, tickTime(c.ticks)) << c.hour;  // the exit itself takes no time
    EXPECT_TRUE(bandComplete);
    EXPECT_EQ(bandChanges, 0);
    expectPlainScreen(7);
  }
}

TEST_F(WholeRun, F5TypedDuringTheTitleIsDroppedByTheLevelScreen) {
  at(sim::clockTime(20, 0, 0));
  sim::typeAt(1 * sim::seconds, simkeys::f5);  // in the pause, which it ends
  sim::typeAt(6 * sim::seconds, simkeys::space);
  EXPECT_EQ(run().status, 0);
  const auto& tones = sim::host().tones;
  EXPECT_EQ(tones.front().queuedAt, tickStart(tickAt(start + 1 * sim::seconds) + 14) - start);
  EXPECT_GE(tones.back().queuedAt, 6 * sim::seconds);
  for (const auto& t : tones) EXPECT_LE(t.divisor, toneDivisor(1500));  // level screen beeps only
  EXPECT_EQ(gameScreens, 0);
}

TEST_F(WholeRun, FortyKeysTypedDuringTheTitleAreAllReadInOrderByTheLevelScreen) {
  at(sim::clockTime(1, 0, 0));  // the title takes 237 ticks; its pause starts after 160
  const std::string keys = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < 39; ++i)
    sim::typeAt(
        1 * sim::seconds + i * 50 * sim::ms,
        i == 20 ? simkeys::f1 : std::string(1, keys[static_cast<std::size_t>(i) % keys.size()]));
  sim::typeAt(1 * sim::seconds + 39 * 50 * sim::ms, simkeys::space);
  EXPECT_EQ(run().status, 0);
  // One key read in each pass of the level screen, after its tone: the Space in the 40th.
  const auto& tones = sim::host().tones;
  EXPECT_EQ(tones.size(), 40u);
  for (const auto& t : tones) EXPECT_LE(t.divisor, toneDivisor(1500));
  EXPECT_EQ(gameScreens, 0);
  expectPlainScreen(7);
}

TEST_F(WholeRun, GamesAgainKeepTheSkillAndTheTitleBandStaysUntilTheExit) {
  at(sim::clockTime(20, 0, 0));                // the title ends after 2.7 s
  sim::typeAt(4 * sim::seconds, simkeys::f1);  // skill 2
  sim::typeAt(5 * sim::seconds, simkeys::f5);
  actions.at(5500 * sim::ms, [] { expectBoardForSkill(2); });
  sim::typeAt(6 * sim::seconds, simkeys::esc);
  sim::typeAt(8 * sim::seconds, simkeys::f5);  // again, at the same skill
  actions.at(8500 * sim::ms, [] {
    expectBoardForSkill(2);
    EXPECT_EQ(simtest::shownTurn(), 1);
  });
  sim::typeAt(9 * sim::seconds, simkeys::esc);
  sim::typeAt(11 * sim::seconds, simkeys::f1);  // back to the level selection screen
  actions.at(11500 * sim::ms, [] { expectLevelScreen(2); });
  sim::typeAt(12 * sim::seconds, simkeys::space);
  EXPECT_EQ(run().status, 0);
  EXPECT_TRUE(actions.pending.empty());
  EXPECT_TRUE(bandComplete);
  EXPECT_TRUE(exitBegun);
  EXPECT_EQ(bandChanges, 0);
  EXPECT_EQ(titleRedraws, 0);
  EXPECT_GT(gameScreens, 0);
  EXPECT_GE(sim::host().now, 12 * sim::seconds);
  expectPlainScreen(7);
}

TEST_F(WholeRun, ASecondF5RightAfterTheFirstOnTheReplayMenuEndsTheProgram) {
  at(sim::clockTime(20, 0, 0));
  sim::typeAt(4 * sim::seconds, simkeys::f5);
  sim::typeAt(5 * sim::seconds, simkeys::esc);
  const std::int64_t pressed = 7 * sim::seconds;
  sim::typeAt(pressed, simkeys::f5);
  // From the menu's wake-up at 7 s: the first read brings the press and the handler runs; the
  // second is the check between the wait and the tests.
  int reads = 0;
  sim::host().onRead = [&](sim::SimHost& h) {
    if (h.now >= pressed && ++reads == 2) sim::typeNow(simkeys::f5);
  };
  EXPECT_EQ(run().status, 0);
  EXPECT_GE(reads, 2);
  EXPECT_EQ(sim::host().now, pressed);
  // No exit steps: the colour of the menu is still set, and the screen is back to 80 columns.
  expectPlainScreen(14);
}

TEST_F(WholeRun, DigitsTypedOnTheReplayMenuArriveInTheNextGamesFirstGuess) {
  at(sim::clockTime(20, 0, 0));
  sim::typeAt(4 * sim::seconds, simkeys::f5);
  sim::typeAt(5 * sim::seconds, simkeys::esc);
  sim::typeAt(7 * sim::seconds, "12");
  sim::typeAt(7500 * sim::ms, simkeys::f5);
  std::string guess;
  actions.at(8500 * sim::ms, [&] { guess = simtest::shownGuess(); });
  sim::typeAt(9 * sim::seconds, simkeys::esc);
  sim::typeAt(11 * sim::seconds, simkeys::f1);
  sim::typeAt(12 * sim::seconds, simkeys::space);
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(guess, "12");
}

TEST_F(WholeRun, AFaultOfTheProgramEndsWithStatus1AndARestoredScreen) {
  at(sim::clockTime(20, 0, 0));
  sim::typeAt(4 * sim::seconds, simkeys::f5);
  sim::typeAt(5 * sim::seconds, simkeys::esc);
  // Then nothing: the simulated host reports the menu's endless wait as a fault.
  const ProgramExit outcome = runProgram();
  EXPECT_EQ(outcome.status, 1);
  ASSERT_NE(outcome.message, nullptr);
  EXPECT_EQ(std::string(outcome.message).rfind("internal error: ", 0), 0u) << outcome.message;
  EXPECT_TRUE(sim::host().silences.size() >= 1);
  expectPlainScreen(14);
}
