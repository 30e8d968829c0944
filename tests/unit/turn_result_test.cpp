#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/game_clock.h"
#include "console/lamp_board.h"
#include "console/tone_output.h"
#include "host/sound/heard_runs.h"
#include "host/host.h"
#include "play/secret.h"
#include "play/turn_result.h"
#include "sim_support.h"

namespace {

using simtest::displayCell;
using simtest::litRungs;

constexpr std::uint8_t yellow = 14;
constexpr std::uint8_t blue = 1;
constexpr std::uint8_t blinkingWhite = 0x8f;
constexpr std::int64_t sweepToneNanos = 66LL * 2048 * 1000000000 / 1193182;  // 66 steps
constexpr std::int64_t stepNanos = stepNs(1);                                // one step, rounded up
constexpr std::int64_t tickNanos = 65536LL * 1000000000 / 1193182;

struct Board {
  GameState g;
  Console io;

  Board(int skill, std::int64_t timeOfDay = sim::clockTime(12, 0, 0)) {
    simtest::preparePlayScreen(io, timeOfDay);
    g.skill = static_cast<std::int16_t>(skill);
    drawBoard(io.screen, skill);
    setColor(io.screen, 14);
    g.turn = 1;
  }

  bool score(const std::string& secret, const std::string& guess) {
    g.secret = secret;
    g.guess = guess;
    scoreGuess(g);
    return showTurnResult(g, io);
  }
};

// Every lamp but the two named ones is dark, in its rung's colour.
void expectOnlyLit(int skill, int left, int right) {
  for (int n = 0; n <= 8; ++n) {
    const std::uint8_t colour = n > skill + 1 ? blue : yellow;
    EXPECT_EQ(displayCell(boardRow(n), leftLampColumn),
              (ScreenCell{static_cast<std::uint8_t>(n == left ? 0x0f : 0xf9), colour}))
        << "left lamp of rung " << n;
    EXPECT_EQ(displayCell(boardRow(n), rightLampColumn),
              (ScreenCell{static_cast<std::uint8_t>(n == right ? 0x0f : 0xf9), colour}))
        << "right lamp of rung " << n;
  }
}

}  // namespace

TEST(TurnResult, LeavesTheTwoCountsLitAndTheLastGuessShown) {
  {
    Board b(1);
    EXPECT_FALSE(b.score("56", "78"));
    expectOnlyLit(1, 0, 0);
    EXPECT_EQ(sim::rowText(24, 1, 12), " LAST: [78] ");
    EXPECT_EQ(b.g.turn, 2);
    EXPECT_EQ(sim::host().display.currentColor, 14);
    EXPECT_EQ(sim::host().tones.size(), 18u);
  }
  {
    Board b(3);
    EXPECT_FALSE(b.score("1234", "4321"));
    expectOnlyLit(3, 4, 0);
    EXPECT_EQ(sim::rowText(24, 1, 14), " LAST: [4321] ");
    // The next turn, with other counts, puts the earlier lamps out; the same counts again
    // still run both whole sweeps.
    EXPECT_FALSE(b.score("1234", "1243"));
    expectOnlyLit(3, 4, 2);
    EXPECT_FALSE(b.score("1234", "1243"));
    expectOnlyLit(3, 4, 2);
    EXPECT_EQ(sim::host().tones.size(), 54u);
    EXPECT_EQ(sim::rowText(24, 1, 14), " LAST: [1243] ");
    EXPECT_EQ(b.g.turn, 4);
  }
}

// The sweeps are paced by their tones: each rung is drawn while the tones of the rungs
// just before it sound, and each tone follows the one before without a gap. Also when the short waits are lost
// in the clock's rounding (from 18:12:16 on).
TEST(TurnResult, SweepsOneRungPerToneWithRisingThenFallingPitch) {
  for (std::int64_t timeOfDay : {sim::clockTime(12, 0, 0), sim::clockTime(19, 0, 0)}) {
    SCOPED_TRACE(timeOfDay);
    Board b(1, timeOfDay);
    std::vector<std::int64_t> lit(9, -1), out(9, -1);
    std::vector<std::uint8_t> litColour(9, 0);
    sim::host().onPresent = [&](sim::SimHost& h) {
      for (int n = 0; n <= 8; ++n) {
        const ScreenCell& right = displayCell(boardRow(n), rightLampColumn);
        if (lit[static_cast<std::size_t>(n)] < 0 && right.code == 0x0f &&
            displayCell(boardRow(n), leftLampColumn).code == 0x0f) {
          lit[static_cast<std::size_t>(n)] = h.now;
          litColour[static_cast<std::size_t>(n)] = right.attribute;
        }
        if (lit[static_cast<std::size_t>(n)] >= 0 && out[static_cast<std::size_t>(n)] < 0 &&
            right.code == 0xf9 && displayCell(boardRow(n), leftLampColumn).code == 0xf9)
          out[static_cast<std::size_t>(n)] = h.now;
      }
    };
    b.score("56", "78");
    sim::host().onPresent = nullptr;

    const auto& tones = sim::host().tones;
    ASSERT_EQ(tones.size(), 18u);
    for (std::size_t k = 0; k < 18; ++k) {
      const int rung = k < 9 ? static_cast<int>(k) : static_cast<int>(17 - k);
      EXPECT_EQ(tones[k].divisor, toneDivisor(static_cast<std::int16_t>(50 * rung + 50))) << k;
      EXPECT_EQ(tones[k].steps, 66) << k;
      if (k > 0) {
        EXPECT_NEAR(tones[k].start - tones[k - 1].start, sweepToneNanos, 1)
            << "no gap before " << k;
      }
    }
    // The moments at which the rungs are drawn, in the order of their tones.
    std::vector<std::int64_t> drawn;
    for (int n = 0; n <= 8; ++n) drawn.push_back(lit[static_cast<std::size_t>(n)]);
    for (int n = 8; n >= 1; --n) drawn.push_back(out[static_cast<std::size_t>(n)]);
    for (std::size_t n = 0; n <= 8; ++n) EXPECT_EQ(litColour[n], n > 2 ? blue : yellow) << n;
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      ASSERT_GE(drawn[k], 0) << k;
      EXPECT_GE(tones[k].queuedAt, drawn[k]) << "drawn before its tone: " << k;
      // Drawn before the tone of the rung before has ended, so the sound never breaks; and
      // not before the tone three rungs back is in its last step, so the sweep keeps the
      // tones' pace (playTone lets a caller run at most two tones ahead of what sounds).
      if (k > 0) {
        EXPECT_LT(drawn[k], tones[k - 1].start + sweepToneNanos) << k;
      }
      if (k > 2) {
        EXPECT_GE(drawn[k], tones[k - 3].start + sweepToneNanos - stepNanos) << k;
      }
    }
  }
}

TEST(TurnResult, WinBlinksTheTopRungAndBeepsThirtyOneTimes) {
  Board b(7);
  moveTo(b.io.screen, 24, 1);
  printText(b.io.screen, " LAST: [12345670]", true);  // the turn before
  b.g.turn = 5;
  EXPECT_TRUE(b.score("12345678", "12345678"));
  EXPECT_EQ(b.g.turn, 6);
  EXPECT_EQ(sim::rowText(24, 1, 18), " LAST: [12345670] ") << "a winning turn prints no last guess";

  std::string expected =
      "\x0f" + std::string(10, '\xc4') + " 8 " + std::string(10, '\xc4') + "\x0f";
  EXPECT_EQ(sim::rowText(boardRow(8), 9, 33), expected);
  for (int c = 9; c <= 33; ++c)
    EXPECT_EQ(displayCell(boardRow(8), c).attribute, blinkingWhite) << c;
  EXPECT_EQ(litRungs(leftLampColumn), std::vector<int>{8});
  EXPECT_EQ(litRungs(rightLampColumn), std::vector<int>{8});
  EXPECT_EQ(sim::host().display.currentColor, 31);

  const auto& tones = sim::host().tones;
  ASSERT_EQ(tones.size(), 18u + 31u);
  for (std::size_t k = 18; k < tones.size(); ++k) {
    EXPECT_EQ(tones[k].divisor, toneDivisor(3000));
    EXPECT_EQ(tones[k].steps, 33);
    if (k > 18) {
      // Each beep is followed by a wait of two ticks (rarely three) from the tick it began
      // in; once the beeps keep step with the ticks, a silence follows each.
      const std::int64_t gap = tones[k].start - tones[k - 1].start;
      EXPECT_GE(gap, 33 * stepNanos - 33) << k;
      if (k >= 22) {  // the first beeps still queue behind the sweep's last tones
        EXPECT_GE(gap, 2 * tickNanos - 1000000) << k;
        EXPECT_LE(gap, 3 * tickNanos + 1000000) << k;
      }
    }
  }
}

TEST(TurnResult, HiddenCodeShowsItsMessageWhetherOrNotItWins) {
  {
    Board b(5);
    EXPECT_FALSE(b.score("000000", "417508"));
    EXPECT_EQ(sim::rowText(24, 1, 16), "   MOONCREST    ");
    EXPECT_EQ(b.g.turn, 2);
  }
  {
    Board b(5);
    EXPECT_TRUE(b.score("417508", "417508"));
    EXPECT_EQ(sim::rowText(24, 1, 16), "   MOONCREST    ");
  }
  {
    Board b(6);  // the same digits in a longer guess are not the hidden code
    EXPECT_FALSE(b.score("0000000", "4175080"));
    EXPECT_EQ(sim::rowText(24, 1, 17), " LAST: [4175080] ");
  }
}

// A busy machine wakes the caller late. The sweep's caller is woken late by 0, 1, 2, 10 or
// 30 ms at one of its tones (each tone in turn), or at every tone: what the game observes
// follows the tone rule exactly (late by a step or more, that tone begins a new run of the
// player, at the moment of the call plus one step), while the listener hears the tones end to
// end, the tone before a late one held on so that the heard run keeps up with the game's,
// as long as each gap stays within the join window; only the 30 ms gaps are heard as such.
TEST(TurnResult, LateWakesInASweepAreHeardEndToEndWithinTheJoinWindow) {
  const std::int64_t sweepStep = 66;
  for (bool everyTone : {false, true}) {
    for (int late : {0, 1, 2, 10, 30}) {
      for (std::size_t k = 1; k < (everyTone ? 2 : 18); ++k) {
        SCOPED_TRACE(testing::Message()
                     << (everyTone ? "every tone" : "tone ") << (everyTone ? "" : std::to_string(k))
                     << " called " << late << " ms late");
        Board b(3);
        std::vector<std::int64_t> lateWakes(18, -1);
        sim::host().onWake = [&](sim::SimHost& h, std::int64_t due) {
          const ToneOutput& t = b.io.tones;
          const std::size_t next = h.tones.size();
          if (next >= 18 || t.count == 0) return due;
          if (!everyTone && (next != k || lateWakes[next] >= 0)) return due;
          // playTone's wait ends where a queued tone begins or has one step left.
          bool toneWait = false;
          for (int q = 0; q < t.count; ++q) {
            const QueuedTone& tone = t.queue[static_cast<std::size_t>(q)];
            for (std::int64_t step : {tone.beginStep, tone.beginStep + tone.steps - 1})
              toneWait = toneWait || due == t.runStart + stepOffsetNanos(step);
          }
          if (!toneWait) return due;
          lateWakes[next] = due + late * sim::ms;
          return lateWakes[next];
        };
        b.score("1234", "5678");
        const std::vector<sim::ToneRecord>& tones = sim::host().tones;
        ASSERT_EQ(tones.size(), 18u);

        std::size_t runFirst = 0;
        std::int64_t heldSteps = 0;  // in the heard run so far
        for (std::size_t i = 1; i < tones.size(); ++i) {
          SCOPED_TRACE(testing::Message() << "tone " << i);
          // The game's timeline: each tone follows the one before in the player's run, except
          // a late one when its call came after the tone before had ended.
          const std::int64_t previousEnd = tones[i - 1].start + stepOffsetNanos(sweepStep);
          const bool newPlayerRun = tones[i].queuedAt >= previousEnd;
          EXPECT_NEAR(static_cast<double>(tones[i].start),
                      static_cast<double>(newPlayerRun ? tones[i].queuedAt + stepOffsetNanos(1)
                                                       : previousEnd),
                      1.0);
          if (!everyTone) {
            EXPECT_EQ(lateWakes[i] >= 0, i == k);
            if (i == k) {
              EXPECT_EQ(tones[i].queuedAt, lateWakes[i]);
            }
            EXPECT_EQ(newPlayerRun, i == k && late >= 2);
          }

          // What is heard: end to end, the tone before held on for whole steps where the game
          // left a gap, to within half a step of the game's start; or a run of its own.
          const bool heardBreak = newPlayerRun && late * sim::ms >= toneJoinWindowNanos;
          EXPECT_EQ(heardBreak, newPlayerRun && late == 30);
          EXPECT_EQ(tones[i].heardFollows, !heardBreak);
          if (heardBreak) {
            EXPECT_EQ(tones[i].heardStart, tones[i].start);
            EXPECT_EQ(tones[i].heardHoldSteps, 0);
            runFirst = i;
            heldSteps = 0;
            continue;
          }
          EXPECT_EQ(tones[i].heardHoldSteps > 0, newPlayerRun);
          heldSteps += tones[i].heardHoldSteps;
          EXPECT_NEAR(static_cast<double>(tones[i].heardStart - tones[runFirst].heardStart),
                      static_cast<double>(stepOffsetNanos(
                          sweepStep * static_cast<std::int64_t>(i - runFirst) + heldSteps)),
                      1.0);
          EXPECT_LE(std::abs(tones[i].heardStart - tones[i].start), toneHeldLagNanos);
        }
      }
    }
  }
}
