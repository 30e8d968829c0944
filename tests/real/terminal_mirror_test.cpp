// The damage contract on the terminal itself: the terminal display draws on a pseudo-terminal
// whose output goes into a terminal emulator (libvterm), and after every random screen
// operation the emulator's screen shows what the model holds: each cell's glyph, each
// colour drawn the same way wherever it stands and no two colours alike, all on one black.
// The display draws only what the damage names, so a display that loses a damaged cell, or
// draws a cell that the damage left alone from a stale copy, shows here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <map>
#include <string>

#include "../support/random_screen.h"
#include "host/screen/cp437.h"
#include "host/terminal/terminal_display.h"

namespace {

constexpr int terminalRows = 25;
constexpr int terminalColumns = 80;

// What a UTF-8 terminal shows for a code: its glyph, with the display's own choices (the
// lamps as the twelve-pointed star and the small middle dot, the blank-looking codes as
// blanks).
char32_t shownGlyph(std::uint8_t code) {
  if (code == 15) return 0x2739;
  if (code == 249) return 0x00B7;
  const char32_t u = cp437ToUnicode(code);
  if (u == 0 || u == 0x00A0) return U' ';
  return u;
}

std::string colourKey(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c)) return "default fg";
  if (VTERM_COLOR_IS_DEFAULT_BG(&c)) return "default bg";
  if (VTERM_COLOR_IS_INDEXED(&c)) return "index " + std::to_string(c.indexed.idx);
  return "rgb " + std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," +
         std::to_string(c.rgb.blue);
}

// The display on the slave side of a pseudo-terminal, standard input and output being that
// side while it lives; the emulator reads the master side.
class PtyDisplay {
 public:
  PtyDisplay() {
    winsize ws{};
    ws.ws_row = terminalRows;
    ws.ws_col = terminalColumns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    setenv("LC_ALL", "C.UTF-8", 1);
    // The encoding probe's answer, there before the question: the cursor in column 2, UTF-8.
    static const char answer[] = "\x1b[1;2R";
    if (write(master_, answer, sizeof answer - 1) < 0) return;
    vt_ = vterm_new(terminalRows, terminalColumns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    opened_ = termdisplay::open(error_);
  }

  ~PtyDisplay() {
    if (opened_) termdisplay::close();
    if (vt_ != nullptr) vterm_free(vt_);
    if (savedOut_ >= 0) dup2(savedOut_, STDOUT_FILENO);
    if (savedIn_ >= 0) dup2(savedIn_, STDIN_FILENO);
    for (int fd : {savedIn_, savedOut_, slave_, master_})
      if (fd >= 0) ::close(fd);
  }

  bool opened() const { return opened_; }
  const std::string& error() const { return error_; }

  // Hands the display the screen's frame and damage, then feeds the emulator everything the
  // display wrote, up to a marker written after it.
  ::testing::AssertionResult present(TextScreen& s) {
    termdisplay::present(s.frame, s.damage, 1);
    clearDamage(s);
    const std::string marker = "\x1bPzt" + std::to_string(++presents_) + "\x1b\\";
    if (write(STDOUT_FILENO, marker.data(), marker.size()) != static_cast<ssize_t>(marker.size()))
      return ::testing::AssertionFailure() << "cannot write the marker";
    for (;;) {
      const std::size_t at = pending_.find(marker);
      if (at != std::string::npos) {
        vterm_input_write(vt_, pending_.data(), at);
        pending_.erase(0, at + marker.size());
        return ::testing::AssertionSuccess();
      }
      pollfd in{master_, POLLIN, 0};
      if (poll(&in, 1, 30000) <= 0) return ::testing::AssertionFailure() << "no output in 30 s";
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return ::testing::AssertionFailure() << "the pseudo-terminal closed";
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // The first cell where the emulator's screen and the model differ, or "".
  std::string difference(const TextScreen& s) {
    const int left = (terminalColumns - s.frame.columns) / 2;
    std::map<int, std::string> colourOf;    // PC colour -> how the terminal shows it
    std::map<std::string, int> pcColourOf;  // and back
    std::string black;
    for (int r = 1; r <= screenRows; ++r)
      for (int c = 1; c <= s.frame.columns; ++c) {
        const ScreenCell& model = cellAt(s, r, c);
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r - 1, left + c - 1}, &cell);
        const char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
        const std::string where = "row " + std::to_string(r) + " column " + std::to_string(c);
        if (shown != shownGlyph(model.code))
          return where + ": shows character " + std::to_string(shown) + " for code " +
                 std::to_string(model.code);
        const std::string bg = colourKey(cell.bg);
        if (black.empty()) black = bg;
        if (bg != black) return where + ": background " + bg + ", elsewhere " + black;
        if (shown == U' ') continue;
        const int pc = model.attribute & 15;
        const std::string fg = colourKey(cell.fg);
        const auto [known, firstTime] = colourOf.emplace(pc, fg);
        if (known->second != fg)
          return where + ": colour " + std::to_string(pc) + " shown as " + fg + ", elsewhere as " +
                 known->second;
        const auto [back, firstBack] = pcColourOf.emplace(fg, pc);
        if (back->second != pc)
          return where + ": colours " + std::to_string(pc) + " and " +
                 std::to_string(back->second) + " both shown as " + fg;
      }
    return "";
  }

 private:
  int master_ = -1, slave_ = -1, savedIn_ = -1, savedOut_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool opened_ = false;
  std::string error_;
  std::string pending_;
  int presents_ = 0;
};

// One seed's sequence; what went wrong, or "". Nothing is printed while the display has
// standard output.
std::string runSeed(unsigned seed) {
  PtyDisplay display;
  if (!display.opened()) return "cannot open the display: " + display.error();
  RandomScreen q(seed);
  ::testing::AssertionResult shown = display.present(q.screen);
  for (int i = 0; shown && i < 600; ++i) {
    const std::string op = q.step();
    shown = display.present(q.screen);
    const std::string diff = shown ? display.difference(q.screen) : shown.message();
    if (!diff.empty()) return "operation " + std::to_string(i) + " (" + op + "): " + diff;
  }
  return shown ? "" : shown.message();
}

}  // namespace

TEST(TerminalMirror, TheTerminalShowsTheModelAfterEveryOperation) {
  for (unsigned seed = 1; seed <= 6; ++seed) EXPECT_EQ(runSeed(seed), "") << "seed " << seed;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
