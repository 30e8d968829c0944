#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/game_clock.h"
#include "flow/title.h"
#include "host/sim/sim_host.h"
#include "play/guess_entry.h"
#include "sim_support.h"

namespace {

const std::string companyBanner = "          QUILLBRIDGE SOFTWARE          ";
const std::string presentsBanner = "                PRESENTS                ";
const std::string blockBar(40, '\xdb');
const std::string slogan = "I AM PROGRAMMED TO BEAT YOU";

// The title on a fresh console, with what the display showed after each update recorded.
struct Title : ::testing::Test {
  Console io;
  GameState g;
  std::int64_t start = 0;  // time of day at the start
  struct Frame {
    std::int64_t at;
    std::string row2, row9, row11;
  };
  std::vector<Frame> frames;

  // A fresh host at a time of day; keys may be typed after this.
  void at(std::int64_t timeOfDay) {
    start = timeOfDay;
    sim::reset(timeOfDay);
    attachHost(io);
  }
  void run() {
    sim::host().onPresent = [this](sim::SimHost& h) {
      frames.push_back({h.now, sim::rowText(2), sim::rowText(9), sim::rowText(11)});
    };
    runTitleSequence(g, io);
    sim::host().onPresent = nullptr;
  }
  // The last frame shown at a virtual time.
  const Frame& shownAt(std::int64_t at) const {
    const Frame* last = &frames.front();
    for (const Frame& f : frames)
      if (f.at <= at) last = &f;
    return *last;
  }
  // The virtual time at which the k-th clock tick after the start begins.
  std::int64_t tickTime(int k) const { return tickStart(tickAt(start) + k) - start; }
  // What the display shows at the end of the k-th tick: after that tick's step.
  const Frame& endOfTick(int k) const { return shownAt(tickTime(k + 1) - 1); }
};

}  // namespace

TEST_F(Title, LeavesOnlyTheTitleBandInAFortyColumnScreen) {
  at(sim::clockTime(12, 0, 0));
  run();
  const ScreenFrame& d = sim::host().display;
  EXPECT_EQ(d.columns, 40);
  EXPECT_FALSE(d.cursorVisible);
  EXPECT_EQ(sim::rowText(1), std::string(16, ' ') + "ZELTRAN" + std::string(17, ' '));
  EXPECT_EQ(sim::rowText(2), std::string(6, ' ') + slogan + std::string(7, ' '));
  for (int c = 17; c <= 23; ++c) EXPECT_EQ(d.cells[1][c].attribute, 14) << c;
  for (int c = 7; c <= 33; ++c) EXPECT_EQ(d.cells[2][c].attribute, 1) << c;
  for (int r = 3; r <= 25; ++r) EXPECT_EQ(sim::rowText(r), std::string(40, ' ')) << r;
  EXPECT_EQ(io.screen.printTop, 3);
  EXPECT_EQ(io.screen.printBottom, 25);
  EXPECT_EQ(io.screen.frame.currentColor, 1);
  EXPECT_EQ(g.secret, slogan);
}

TEST_F(Title, BarsAndBannersAreRevealedFromTheRightOneCharacterPerTick) {
  at(sim::clockTime(1, 0, 0));
  run();  // early in the day no wait is lost
  for (int j = 0; j < 40; ++j) {
    const std::size_t n = static_cast<std::size_t>(j + 1);  // characters shown at tick j
    EXPECT_EQ(endOfTick(j).row9, std::string(40 - n, ' ') + blockBar.substr(40 - n)) << j;
    EXPECT_EQ(endOfTick(40 + j).row9, blockBar.substr(0, 40 - n) + companyBanner.substr(40 - n))
        << j;
    EXPECT_EQ(endOfTick(80 + j).row11, std::string(40 - n, ' ') + blockBar.substr(40 - n)) << j;
    EXPECT_EQ(endOfTick(120 + j).row11, blockBar.substr(0, 40 - n) + presentsBanner.substr(40 - n))
        << j;
  }
  // The pause of 36 ticks follows, then the first star.
  const Frame& paused = endOfTick(195);
  EXPECT_EQ(paused.row9, companyBanner);
  EXPECT_EQ(paused.row11, presentsBanner);
  EXPECT_EQ(endOfTick(196).row9[26], '*');
  for (int c = 1; c <= 40; ++c) EXPECT_EQ(sim::host().display.cells[9][c].code, ' ');
}

TEST_F(Title, TheSparkleTurnsEachBannerLetterIntoAStarAndThenABlank) {
  std::set<std::pair<int, int>> letters;
  for (int c = 1; c <= 40; ++c) {
    if (companyBanner[static_cast<std::size_t>(c - 1)] != ' ') letters.insert({9, c});
    if (presentsBanner[static_cast<std::size_t>(c - 1)] != ' ') letters.insert({11, c});
  }
  std::set<std::pair<int, int>> named;
  for (int i = 0; i < sparkleSteps; ++i)
    named.insert({sparkleList[2 * i], sparkleColumn(sparkleList[2 * i], sparkleList[2 * i + 1])});
  EXPECT_EQ(named, letters);  // 27 distinct pairs, one per letter

  at(sim::clockTime(1, 0, 0));
  run();
  // Each star shows for one tick, in this order, while the other letters stay.
  // clang-format off
  const std::vector<std::pair<int, int>> order = {
      {9, 27}, {9, 13}, {9, 28},  {11, 18}, {9, 29},  {11, 24}, {9, 12},  {9, 16},  {9, 18},
      {11, 21}, {9, 30}, {11, 17}, {9, 26},  {9, 14},  {11, 19}, {11, 23}, {9, 25},  {9, 11},
      {9, 17}, {9, 23}, {9, 15},  {11, 20}, {11, 22}, {9, 21},  {9, 19},  {9, 24},  {9, 20}};
  for (int i = 0; i < sparkleSteps; ++i) {
    const auto [row, column] = order[static_cast<std::size_t>(i)];
    const Frame& f = endOfTick(196 + i);
    const std::string& shown = row == 9 ? f.row9 : f.row11;
    EXPECT_EQ(shown[static_cast<std::size_t>(column - 1)], '*') << i;
    EXPECT_EQ(std::count(f.row9.begin(), f.row9.end(), '*') + std::count(f.row11.begin(), f.row11.end(), '*'), 1);
    const auto letterCount = [](const std::string& r) { return std::count_if(r.begin(), r.end(), [](char ch) { return ch != ' ' && ch != '*'; }); };
    EXPECT_EQ(letterCount(f.row9) + letterCount(f.row11), sparkleSteps - 1 - i) << i;
  }
  EXPECT_EQ(sparkleColumn(5, 7), 7);
}

TEST_F(Title, TheSloganGrowsFromBothEndsOneStepPerTick) {
  at(sim::clockTime(1, 0, 0));
  run();
  for (int k = 1; k <= 14; ++k) {
    std::string expected(40, ' ');
    for (int i = 1; i <= k; ++i) {
      expected[static_cast<std::size_t>(i + 6 - 1)] = slogan[static_cast<std::size_t>(i - 1)];
      expected[static_cast<std::size_t>(34 - i - 1)] = slogan[static_cast<std::size_t>(28 - i - 1)];
    }
    EXPECT_EQ(endOfTick(223 + k - 1).row2, expected) << k;
  }
  EXPECT_EQ(frames.back().at, tickTime(237));
}

TEST_F(Title, LateInTheDayOnlyThePauseAndTheSloganTakeTime) {
  at(sim::clockTime(20, 0, 0));
  run();  // the 0.0004 s and 0.002 s waits are lost in the rounding
  // The banners stand at once, through the pause; the sparkle clears them at once after it.
  EXPECT_EQ(endOfTick(0).row9, companyBanner);
  EXPECT_EQ(endOfTick(35).row11, presentsBanner);
  EXPECT_EQ(endOfTick(36).row9, std::string(40, ' '));
  EXPECT_EQ(endOfTick(36).row11, std::string(40, ' '));
  EXPECT_EQ(frames.back().at, tickTime(50));
}

TEST_F(Title, AKeyPressedInThePauseEndsItAndStaysToBeRead) {
  struct Case {
    const char* what;
    std::string typed;
    std::string read;  // what readKey gives afterwards
  };
  // clang-format on
  const Case cases[] = {
      {"a letter", "x", "x"},
      {"a character beyond ASCII", "\xc3\xa9", "\x82"},
      {"a key that gives nothing", "\x1b[99~", ""},
      {"a key after a report that is none", "\x1b[I\x1b[?62;22c\x1b]11;rgb:0/0/0\x07x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frames.clear();
    io = Console{};
    g = GameState{};
    // Reveals and sparkle take no time at 20:00, so the pause starts at once.
    at(sim::clockTime(20, 0, 0));
    sim::typeAt(500 * sim::ms, c.typed);
    run();
    const std::int64_t pauseEnd = 500 * sim::ms;
    EXPECT_EQ(frames.back().at, tickStart(tickAt(start + pauseEnd) + 14) - start);
    EXPECT_EQ(readKey(io), c.read);
    EXPECT_EQ(readKey(io), "");
  }
}

TEST_F(Title, AReportInThePauseDoesNotEndIt) {
  at(sim::clockTime(20, 0, 0));
  sim::typeAt(500 * sim::ms, "\x1b[O\x1b[<0;3;4M\x1b[12;40R");  // focus out, mouse, cursor position
  run();
  EXPECT_EQ(frames.back().at, tickStart(tickAt(start) + 36 + 14) - start);
  EXPECT_EQ(readKey(io), "");
}

TEST_F(Title, KeysTypedBeforeThePauseDoNotShortenIt) {
  at(sim::clockTime(1, 0, 0));
  sim::typeAt(1 * sim::seconds, "a");
  sim::typeAt(2 * sim::seconds, simkeys::f5);
  run();
  EXPECT_EQ(frames.back().at, tickTime(237));
  EXPECT_EQ(readKey(io), "a");
  EXPECT_EQ(readKey(io), std::string("\0\x3f", 2));  // F5 is an ordinary key here
}
