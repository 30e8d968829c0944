#pragma once
// Helpers for tests that play the game on the simulated host: the bytes a terminal sends for
// keys, a console prepared like the play screen, actions at virtual times, reading the lamp
// board off the display, and a player that wins by reading only the lamps.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/lamp_board.h"
#include "console/text_screen.h"
#include "host/sim/sim_host.h"
#include "reference.h"

namespace simkeys {
// What a terminal sends. A lone Esc is known only after the escape delay (100 ms), which the
// simulated host lets pass in virtual time by itself.
inline const std::string f1 = "\x1bOP";
inline const std::string f5 = "\x1b[15~";
inline const std::string up = "\x1b[A";
inline const std::string left = "\x1b[D";
inline const std::string enter = "\r";
inline const std::string backspace = "\x7f";
inline const std::string esc = "\x1b";
inline const std::string space = " ";
}  // namespace simkeys

namespace simtest {

// A fresh simulated host at a time of day, and a console on it with the screen as a game
// sees it: 40 columns, print region rows 3 to 25.
inline void preparePlayScreen(Console& io, std::int64_t timeOfDay) {
  sim::reset(timeOfDay);
  attachHost(io);
  setColumns(io.screen, 40);
  setPrintRegion(io.screen, 3, 25);
}

inline const ScreenCell& displayCell(int row, int column) {
  return sim::host().display.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// The rungs whose lamp in a column (leftLampColumn or rightLampColumn) shows lit.
inline std::vector<int> litRungs(int column) {
  std::vector<int> rungs;
  for (int n = 0; n <= 8; ++n)
    if (displayCell(boardRow(n), column).code == static_cast<std::uint8_t>(litLamp))
      rungs.push_back(n);
  return rungs;
}

// The one lit rung of a column, or -1 when none or several are lit.
inline int litRung(int column) {
  const std::vector<int> rungs = litRungs(column);
  return rungs.size() == 1 ? rungs[0] : -1;
}

// The turn number shown on row 3, or 0 when row 3 shows no turn.
inline int shownTurn() {
  const std::string row = sim::rowText(3, 1, 12);
  if (row.rfind("TURN: ", 0) != 0) return 0;
  return std::atoi(row.c_str() + 6);
}

// Row 25 as the guess line shows it: the text between "GUESS: [" and "]", or "?" when row 25
// holds no guess line.
inline std::string shownGuess() {
  const std::string row = sim::rowText(25, 1, 40);
  if (row.rfind("GUESS: [", 0) != 0) return "?";
  const std::size_t close = row.find(']', 8);
  if (close == std::string::npos) return "?";
  return row.substr(8, close - 8);
}

// Actions run once each, from the game's reads of the input, as soon as the virtual time has
// reached theirs. The game reads the input at least once per clock tick while it waits.
struct TimedActions {
  std::vector<std::pair<std::int64_t, std::function<void()>>> pending;  // in time order
  std::int64_t reads = 0;             // the game's reads of the input so far
  std::int64_t readLimit = 10000000;  // more reads than this: the game spins, stop it

  void at(std::int64_t when, std::function<void()> action) {
    auto it = std::upper_bound(pending.begin(), pending.end(), when,
                               [](std::int64_t t, const auto& p) { return t < p.first; });
    pending.insert(it, {when, std::move(action)});
  }
  // Takes over the host's read hook, at which the actions run, and wakes the program for
  // each; the object must outlive the run.
  void install() {
    sim::host().nextAction = [this] { return pending.empty() ? INT64_MAX : pending.front().first; };
    sim::host().onRead = [this](sim::SimHost& h) {
      if (++reads > readLimit)
        throw std::runtime_error("the game reads the input without sleeping");
      while (!pending.empty() && pending.front().first <= h.now) {
        auto action = std::move(pending.front().second);
        pending.erase(pending.begin());
        action();
      }
    };
  }
};

// A player that sees only the display. When a turn starts (row 3 shows the turn and row 25 an
// empty guess line) it reads the lamps the last guess left (left lamp: digits in common, right
// lamp: exact digits) and types its next guess and Enter. It first finds how often each digit
// occurs (guesses 00.., 11.., ...), then guesses the first arrangement of those digits that
// agrees with every result seen. A new game (turn 1) starts its reasoning afresh.
struct LampReadingPlayer {
  std::string firstGuess;  // typed at turn 1 instead of the player's own first guess, if set

  // What it saw and did, for the test to check.
  std::vector<std::string> guesses;
  std::vector<std::pair<int, int>> results;  // (left lamp rung, right lamp rung) per guess
  std::vector<std::string> lastGuessLines;   // row 24 at the start of each turn after the first
  std::vector<std::string> problems;         // anything the display showed that made no sense
  int games = 0;

  int digits = 0;
  bool acted = false;  // has typed for the guess line now shown
  std::array<int, 10> counts{};
  int nextDigit = 0;
  int counted = 0;
  bool haveCandidates = false;
  std::vector<std::string> candidates;

  void install() {
    sim::host().onRead = [this](sim::SimHost&) { look(); };
  }

  void look() {
    const int turn = shownTurn();
    const std::string line = shownGuess();
    const bool empty =
        line != "?" && !line.empty() && line.find_first_not_of(' ') == std::string::npos;
    if (!empty) {
      acted = false;
      return;
    }
    if (acted || turn == 0) return;
    acted = true;
    if (turn == 1 || guesses.empty()) {
      newGame(static_cast<int>(line.size()));
    } else {
      const std::pair<int, int> lamps{litRung(leftLampColumn), litRung(rightLampColumn)};
      if (lamps.first < 0 || lamps.second < 0)
        problems.push_back("lamps unreadable at turn " + std::to_string(turn));
      results.push_back(lamps);
      lastGuessLines.push_back(sim::rowText(24, 1, 40));
      learn(guesses.back(), lamps);
    }
    const std::string guess = turn == 1 && !firstGuess.empty() ? firstGuess : nextGuess();
    guesses.push_back(guess);
    sim::typeNow(guess + "\r");
  }

  void newGame(int n) {
    ++games;
    digits = n;
    counts.fill(0);
    nextDigit = 0;
    counted = 0;
    haveCandidates = false;
    candidates.clear();
    guesses.clear();
    results.clear();
    lastGuessLines.clear();
  }

  void learn(const std::string& guess, std::pair<int, int> lamps) {
    if (!haveCandidates && guess == std::string(static_cast<std::size_t>(digits), guess[0]) &&
        guess[0] - '0' == nextDigit) {
      counts[static_cast<std::size_t>(nextDigit)] = lamps.first;
      counted += lamps.first;
      ++nextDigit;
      if (nextDigit == 9) {  // the nines are what is left
        counts[9] = digits - counted;
        counted = digits;
      }
      if (counted == digits) makeCandidates();
      return;
    }
    if (haveCandidates) keepConsistent(guess, lamps);
  }

  void makeCandidates() {
    std::string code;
    for (int d = 0; d < 10; ++d)
      code.append(static_cast<std::size_t>(counts[static_cast<std::size_t>(d)]),
                  static_cast<char>('0' + d));
    do candidates.push_back(code);
    while (std::next_permutation(code.begin(), code.end()));
    haveCandidates = true;
    for (std::size_t i = 0; i < results.size(); ++i) keepConsistent(guesses[i], results[i]);
  }

  void keepConsistent(const std::string& guess, std::pair<int, int> lamps) {
    std::erase_if(candidates, [&](const std::string& c) {
      const auto [exact, common] = referenceScore(c, guess);
      return exact != lamps.second || common != lamps.first;
    });
    if (candidates.empty()) problems.push_back("no code agrees with the lamps seen");
  }

  std::string nextGuess() {
    if (!haveCandidates)
      return std::string(static_cast<std::size_t>(digits), static_cast<char>('0' + nextDigit));
    return candidates.empty() ? std::string(static_cast<std::size_t>(digits), '0')
                              : candidates.front();
  }
};

}  // namespace simtest
