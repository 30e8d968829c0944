#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/game_clock.h"
#include "console/lamp_board.h"
#include "console/random_source.h"
#include "flow/level_selection.h"
#include "host/sim/sim_host.h"
#include "play/guess_entry.h"
#include "sim_support.h"

using simtest::displayCell;

namespace {

const std::uint8_t blinkingWhite = attributeOf(31);

// The level selection screen on a console as the title leaves it, rows 1 and 2 marked so
// that a write there would show.
struct LevelScreen : ::testing::Test {
  Console io;
  GameState g;
  std::int64_t start = 0;
  simtest::TimedActions actions;

  void at(std::int64_t timeOfDay, int skill = 1) {
    start = timeOfDay;
    simtest::preparePlayScreen(io, timeOfDay);
    resetPrintRegion(io.screen);
    printText(io.screen, "BAND ONE", true);
    printText(io.screen, "BAND TWO", true);
    setPrintRegion(io.screen, 3, 25);
    g.skill = static_cast<std::int16_t>(skill);
    actions.install();
  }
  FlowStep run() { return runLevelSelection(g, io); }

  // The rows on which a rung label blinks.
  static std::vector<int> markerRows() {
    std::vector<int> rows;
    for (int n = 0; n <= 8; ++n)
      if (displayCell(boardRow(n), labelColumn + 1).attribute == blinkingWhite)
        rows.push_back(boardRow(n));
    return rows;
  }
};

}  // namespace

TEST_F(LevelScreen, ShowsTheFullBoardTheSkillTheKeysAndTheMakersLines) {
  at(sim::clockTime(10, 0, 0), 1);
  sim::typeAt(0, simkeys::space);
  EXPECT_EQ(run(), FlowStep::Exit);
  EXPECT_EQ(g.skill, 1);

  EXPECT_EQ(sim::rowText(1, 1, 8), "BAND ONE");
  EXPECT_EQ(sim::rowText(2, 1, 8), "BAND TWO");
  const std::string rung = "\xf9\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4";
  const std::string rungEnd = "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xf9";
  for (int n = 0; n <= 8; ++n) {
    const int row = boardRow(n);
    EXPECT_EQ(sim::rowText(row, 9, 33), rung + " " + std::to_string(n) + " " + rungEnd) << n;
    for (int c = 9; c <= 33; ++c) {
      if (c >= 20 && c <= 22 && n == 2) continue;                     // the marker
      EXPECT_EQ(displayCell(row, c).attribute, 14) << n << " " << c;  // all rungs active
    }
  }
  // The marker: the code length of skill 1 blinks on rung 2.
  EXPECT_EQ(markerRows(), std::vector<int>{17});
  EXPECT_EQ(sim::rowText(17, 20, 22), " 2 ");

  const std::vector<std::pair<int, std::string>> left = {{10, "SKILL"}, {11, "  1 "}};
  for (const auto& [row, text] : left)
    EXPECT_EQ(sim::rowText(row, 1, static_cast<int>(text.size())), text);
  // clang-format off
  const std::vector<std::pair<int, std::string>> right = {
      {10, "<F1>"}, {11, "CHANGE"}, {12, "LEVEL"}, {14, "<F5>"}, {15, "START"}, {17, "<SP>"}, {18, "QUIT"}};
  for (const auto& [row, text] : right) {
    EXPECT_EQ(sim::rowText(row, 41 - static_cast<int>(text.size()), 40), text) << row;
    EXPECT_EQ(displayCell(row, 40).attribute, 14) << row;
  }
  EXPECT_EQ(rightsNotice.size(), 20u);
  EXPECT_NE(rightsNotice.find("QUILLBRIDGE"), std::string_view::npos);
  EXPECT_EQ(sim::rowText(24), std::string(rightsNotice) + std::string(20, ' '));
  EXPECT_EQ(sim::rowText(25), std::string(20, ' ') + "QUILLBRIDGE SOFTWARE");
  for (int c = 1; c <= 20; ++c) EXPECT_EQ(displayCell(24, c).attribute, 14) << c;
  for (int c = 21; c <= 40; ++c) EXPECT_EQ(displayCell(25, c).attribute, 14) << c;
  EXPECT_EQ(sim::rowText(3), std::string(40, ' '));  // nothing scrolled
}

TEST_F(LevelScreen, SevenF1PressesWalkTheMarkerRoundTheRungs) {
  at(sim::clockTime(10, 0, 0), 1);
  struct Seen {
    std::vector<int> markers;
    std::string skill;
    std::vector<int> steadyLabels;  // rungs whose label is yellow and steady
  };
  // clang-format on
  std::vector<Seen> seen;
  for (int press = 1; press <= 7; ++press) {
    sim::typeAt(press * sim::seconds, simkeys::f1);
    actions.at(press * sim::seconds + 500 * sim::ms, [&] {
      Seen s{markerRows(), sim::rowText(11, 1, 4), {}};
      for (int n = 0; n <= 8; ++n)
        if (displayCell(boardRow(n), labelColumn + 1).attribute == 14 &&
            displayCell(boardRow(n), labelColumn + 1).code == '0' + n)
          s.steadyLabels.push_back(n);
      seen.push_back(s);
    });
  }
  sim::typeAt(8 * sim::seconds, simkeys::space);
  EXPECT_EQ(run(), FlowStep::Exit);

  const std::vector<int> rows = {15, 13, 11, 9, 7, 5, 17};
  ASSERT_EQ(seen.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    const int skill = static_cast<int>(i + 2 <= 7 ? i + 2 : 1);
    EXPECT_EQ(seen[i].markers, std::vector<int>{rows[i]}) << i;
    EXPECT_EQ(seen[i].skill, "  " + std::to_string(skill) + " ") << i;
    EXPECT_EQ(seen[i].steadyLabels.size(), 8u) << i;  // every other label back to steady yellow
  }
  EXPECT_EQ(g.skill, 1);
  EXPECT_EQ(readKey(io), "");  // no F1 reached the keyboard buffer
}

TEST_F(LevelScreen, WaitsWithOneRandomToneAPassSeededOnEveryVisit) {
  for (const std::int64_t visit : {sim::clockTime(9, 30, 0), sim::clockTime(22, 15, 30.5)}) {
    at(visit, 3);
    // Five keys waiting before the screen is shown: read one per pass, the Space quits.
    sim::typeAt(0, "a9\r" + simkeys::up + " ");
    EXPECT_EQ(run(), FlowStep::Exit);
    const auto& tones = sim::host().tones;
    ASSERT_EQ(tones.size(), 5u);

    RandomSource expected;
    seedRandom(expected, static_cast<double>(clockValueAt(visit)));
    for (std::size_t i = 0; i < tones.size(); ++i) {
      EXPECT_EQ(tones[i].divisor, toneDivisor(waitingTonePitch(randomUnit(expected)))) << i;
      EXPECT_EQ(tones[i].steps, 66) << i;
      if (i > 0) {
        EXPECT_NEAR(static_cast<double>(tones[i].start - tones[i - 1].start), exactStepsNanos(66),
                    1.0)
            << i;
      }
    }
    EXPECT_EQ(markerRows(), std::vector<int>{boardRow(4)});
    EXPECT_EQ(sim::rowText(11, 1, 4), "  3 ");
  }
}

TEST_F(LevelScreen, TonePitchesStayBetween1500And5499) {
  EXPECT_EQ(waitingTonePitch(0.0f), 1500);
  EXPECT_EQ(waitingTonePitch(std::nextafter(1.0f, 0.0f)), 5499);  // 5500 if rounded to float
  for (float r = 0.0f; r < 1.0f; r += 1.0f / 4096) {
    EXPECT_GE(waitingTonePitch(r), 1500) << r;
    EXPECT_LE(waitingTonePitch(r), 5499) << r;
  }
  at(sim::clockTime(14, 0, 0));
  sim::typeAt(120 * sim::seconds, simkeys::space);
  EXPECT_EQ(run(), FlowStep::Exit);
  const auto& tones = sim::host().tones;
  EXPECT_GT(tones.size(), 1000u);
  for (const auto& t : tones) {
    EXPECT_LE(t.divisor, toneDivisor(1500));
    EXPECT_GE(t.divisor, toneDivisor(5499));
    EXPECT_EQ(t.steps, 66);
  }
}

TEST_F(LevelScreen, F5StartsAGameAtTheEndOfItsPassAtTheSkillShown) {
  at(sim::clockTime(10, 0, 0), 1);
  sim::typeAt(1 * sim::seconds, simkeys::f1);
  sim::typeAt(2 * sim::seconds, simkeys::f1);
  const std::int64_t pressed = 3 * sim::seconds + 20 * sim::ms;
  sim::typeAt(pressed, simkeys::f5);
  EXPECT_EQ(run(), FlowStep::NewGame);
  EXPECT_EQ(g.skill, 3);
  EXPECT_NE(g.startRequested, 0);
  // The press is handled after the tone call in whose wait it arrived; that pass is the last.
  const auto& tones = sim::host().tones;
  ASSERT_GE(tones.size(), 2u);
  EXPECT_GE(tones.back().queuedAt, pressed);
  EXPECT_LT(tones[tones.size() - 2].queuedAt, pressed);
  EXPECT_EQ(sim::host().now, tones.back().queuedAt);
  // Both traps stay armed for the game start to disarm.
  EXPECT_TRUE(io.traps.slots[1].enabled);
  EXPECT_TRUE(io.traps.slots[5].enabled);
  EXPECT_EQ(readKey(io), "");
}

TEST_F(LevelScreen, F5TwiceInOnePassKeepsTheScreenWaiting) {
  at(sim::clockTime(10, 0, 0), 2);
  sim::typeAt(1 * sim::seconds, simkeys::f5);
  // The second press arrives at the key read that follows the first press's handler, so that
  // it is handled before the pass tests the flag.
  bool typed = false;
  sim::host().onRead = [&](sim::SimHost&) {
    if (g.startRequested != 0 && !typed) {
      typed = true;
      sim::typeNow(simkeys::f5);
    }
  };
  sim::typeAt(3 * sim::seconds, simkeys::space);
  EXPECT_EQ(run(), FlowStep::Exit);
  EXPECT_TRUE(typed);
  EXPECT_EQ(g.startRequested, 0);
  EXPECT_GE(sim::host().tones.back().queuedAt, 3 * sim::seconds);  // it went on beeping
}

TEST_F(LevelScreen, SpaceReadInThePassOfF5StillQuits) {
  at(sim::clockTime(10, 0, 0));
  sim::typeAt(1 * sim::seconds, simkeys::f5 + simkeys::space);
  EXPECT_EQ(run(), FlowStep::Exit);
  EXPECT_NE(g.startRequested, 0);  // F5 was handled in that pass, before the key read
}

TEST_F(LevelScreen, SpaceWithAltOrCtrlQuitsInEveryFormATerminalSends) {
  for (const char* space : {"\x1b ", "\x1b[32;3u", "\x1b[32;5u", "\x1b[32;7u"}) {
    SCOPED_TRACE(space + 1);
    at(sim::clockTime(10, 0, 0));
    sim::typeAt(1 * sim::seconds, space);
    EXPECT_EQ(run(), FlowStep::Exit);
  }
  at(sim::clockTime(10, 0, 0));
  sim::typeAt(1 * sim::seconds, std::string(1, '\0'));  // Ctrl+Space
  EXPECT_EQ(run(), FlowStep::Exit);
}
