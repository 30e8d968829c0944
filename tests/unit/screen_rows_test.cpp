// The rows that no screen ever writes: whole runs through every screen and every path (the
// whole title, the level selection screen at every skill, games won at every skill, a game
// given up after a scored turn, the hidden code's message, the replay menu both ways, the
// exit), with every frame watched. A display on a terminal of fewer than 25 rows leaves these
// rows out first, so a screen that starts writing one loses a cell there: this test says so.
#include <gtest/gtest.h>

#include <bitset>
#include <string>

#include "flow/program.h"
#include "play/guess_entry.h"
#include "host/sim/sim_host.h"
#include "sim_support.h"

namespace {

// Rows of the display that held something other than blanks in some frame.
struct RowWatch {
  std::bitset<screenRows + 1> written;

  void install() {
    sim::host().onPresent = [this](sim::SimHost& h) {
      for (int r = 1; r <= screenRows; ++r)
        for (int c = 1; c <= h.display.columns; ++c) {
          const std::uint8_t code =
              h.display.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].code;
          if (code != ' ' && code != 0 && code != 255) written.set(static_cast<std::size_t>(r));
        }
    };
  }
  std::string neverWritten() const {
    std::string rows;
    for (int r = 1; r <= screenRows; ++r)
      if (!written.test(static_cast<std::size_t>(r))) rows += std::to_string(r) + " ";
    return rows;
  }
};

// A whole run: the player of the unit tests plays each game to the win (or gives up at turn 2
// of the game marked for it); on each level selection screen F1 steps the skill once before
// F5 starts a game, so that the games run at skills 1 to 7 and every marker shows; then F1
// back to skill 1, and Space.
struct WholeRunPlayer {
  simtest::LampReadingPlayer player;
  int games = 0;
  int levelVisits = 0;
  bool onMenu = false, onLevel = false;
  std::int64_t menuSeen = -1;  // when the replay menu showed
  std::size_t levelTones = 0;  // tones queued when the level screen showed
  int giveUpInGame = 0;        // the game (from 1) given up at turn 2; 0: none

  void look() {
    const bool level = sim::rowText(10, 1, 5) == "SKILL" && sim::rowText(17, 37, 40) == "<SP>";
    const bool menu = sim::rowText(11, 1, 5) == "AGAIN" && sim::rowText(15, 1, 6) == "LEVELS";
    // The keys once the screen's waiting loop runs (its first tone queued): its traps are on.
    if (!level) onLevel = false;
    if (level && !onLevel) {
      onLevel = true;
      levelTones = sim::host().tones.size();
    }
    if (onLevel && levelTones != SIZE_MAX && sim::host().tones.size() > levelTones) {
      levelTones = SIZE_MAX;
      ++levelVisits;
      if (levelVisits > 1) sim::typeNow(simkeys::f1);
      sim::typeNow(levelVisits <= 7 ? simkeys::f5 : simkeys::space);
    }
    // The menu's key a moment after it shows, when its traps are on.
    if (!menu) onMenu = false;
    if (menu && !onMenu) {
      onMenu = true;
      menuSeen = sim::host().now;
    }
    if (onMenu && menuSeen >= 0 && sim::host().now >= menuSeen + 500 * sim::ms) {
      menuSeen = -1;
      ++games;
      // After the game given up, the same skill again (F5); else a change of level (F1).
      sim::typeNow(games == giveUpInGame ? simkeys::f5 : simkeys::f1);
    }
    const std::string guess = simtest::shownGuess();
    if (games + 1 == giveUpInGame && simtest::shownTurn() == 2 && guess != "?" &&
        guess.find_first_not_of(' ') == std::string::npos) {
      sim::typeNow(simkeys::esc);
      return;
    }
    player.look();
  }
};

}  // namespace

TEST(ScreenRows, TheRowsADisplayMayLeaveOutAreNeverWrittenOnAnyScreen) {
  RowWatch watch;
  {
    sim::reset(sim::clockTime(1, 0, 0));  // at 01:00 every step of the title takes its tick
    watch.install();
    WholeRunPlayer run;
    run.giveUpInGame = 3;
    sim::host().onRead = [&](sim::SimHost&) { run.look(); };
    sim::host().nextAction = [&] {
      return run.menuSeen >= 0 ? run.menuSeen + 500 * sim::ms : INT64_MAX;
    };
    const ProgramExit outcome = runProgram();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(run.levelVisits, 8);
    EXPECT_EQ(run.games, 8);  // seven won, one given up
  }
  {
    // The hidden code's message on row 24, at skill 5.
    Console io;
    simtest::preparePlayScreen(io, sim::clockTime(15, 30, 0));
    watch.install();
    seedRandom(io.random, 7.0);
    GameState g;
    g.skill = 5;
    simtest::LampReadingPlayer player;
    player.firstGuess = "417508";
    player.install();
    startNewGame(g, io);
    playGame(g, io);
    EXPECT_EQ(player.lastGuessLines.at(0).substr(0, 12), "   MOONCREST");
  }
  SCOPED_TRACE("never written: " + watch.neverWritten());
  for (const int row : rowsNeverWritten)
    EXPECT_FALSE(watch.written.test(static_cast<std::size_t>(row))) << "row " << row << " written";
  EXPECT_TRUE(watch.written.test(3) && watch.written.test(21) && watch.written.test(24));
}
