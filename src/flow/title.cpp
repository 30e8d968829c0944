#include "flow/title.h"

#include "console/game_clock.h"
#include "console/steps.h"

namespace {

constexpr std::string_view blockBar =
    "\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb"
    "\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb";
constexpr std::string_view companyBanner = "          QUILLBRIDGE SOFTWARE          ";
constexpr std::string_view presentsBanner = "                PRESENTS                ";
constexpr std::string_view titleWord = "ZELTRAN";
constexpr std::string_view slogan = "I AM PROGRAMMED TO BEAT YOU";

static_assert(blockBar.size() == 40 && companyBanner.size() == 40 && presentsBanner.size() == 40);
static_assert(slogan.size() == 27);

// Character k of a text (from 1), as a text of its own.
std::string_view character(std::string_view text, int k) {
  return text.substr(static_cast<std::size_t>(k - 1), 1);
}

// The texts are kept in GameState::secret while they are revealed.
void revealInto(GameState& g, Console& io, std::string_view text) {
  g.secret = Text(text);
  checkEvents(io);
  revealLine(io, g.secret, g.revealRow);
  checkEvents(io);
}

}  // namespace

// Row and position in the banner (columns from 11 on row 9, from 17 on row 11), in order.
// clang-format off
const int sparkleList[2 * sparkleSteps] = {
    9, 16, 9, 2, 9, 17, 11, 1, 9, 18, 11, 7, 9, 1, 9, 5, 9, 7,
    11, 4, 9, 19, 11, 0, 9, 15, 9, 3, 11, 2, 11, 6, 9, 14, 9, 0,
    9, 6, 9, 12, 9, 4, 11, 3, 11, 5, 9, 10, 9, 8, 9, 13, 9, 9,
};
// clang-format on

int sparkleColumn(int row, int position) {
  if (row == 9) return position + 11;
  if (row == 11) return position + 17;
  return position;
}

void revealLine(Console& io, std::string_view text, int row) {
  for (int c = 40; c >= 1; --c) {
    moveTo(io, row, c, false);
    printText(io, character(text, c), true);
    waitSeconds(io, 0.0004f);
  }
}

void runTitleSequence(GameState& g, Console& io) {
  setColumns(io, 40);
  clearScreen(io);
  setColor(io, 4);

  g.revealRow = 9;
  revealInto(g, io, blockBar);
  revealInto(g, io, companyBanner);
  g.revealRow = 11;
  revealInto(g, io, blockBar);
  revealInto(g, io, presentsBanner);

  pauseSeconds(io, 2);
  checkEvents(io);
  setColor(io, 7);

  // Each banner letter in turn becomes a star, then a blank.
  for (g.loopIndex = 0; g.loopIndex < sparkleSteps; ++g.loopIndex) {
    g.sparkleRow = static_cast<std::int16_t>(sparkleList[2 * g.loopIndex]);
    g.sparklePos = static_cast<std::int16_t>(sparkleList[2 * g.loopIndex + 1]);
    const int column = sparkleColumn(g.sparkleRow, g.sparklePos);
    checkEvents(io);
    printAt(io, g.sparkleRow, column, "*", true);
    waitSeconds(io, 0.002f);
    printAt(io, g.sparkleRow, column, " ", true);
  }

  setColor(io, 14);
  printAt(io, 1, 17, titleWord, true);

  g.secret = Text(slogan);
  checkEvents(io);
  setColor(io, 1);
  // From both ends toward the middle: character k lands in column k + 6.
  for (g.loopIndex = 1; g.loopIndex <= 14; ++g.loopIndex) {
    printAt(io, 2, g.loopIndex + 6, character(g.secret, g.loopIndex), true);
    printAt(io, 2, 34 - g.loopIndex, character(g.secret, 28 - g.loopIndex), true);
    waitSeconds(io, 0.01f);
  }

  setPrintRegion(io.screen, 3, 25);  // the last step: the flow's check follows
}
