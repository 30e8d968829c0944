// The display itself: takes the terminal (probe, locale, description, modes, colours),
// keeps a copy of the screen's cells, lays the screen out in the terminal's size and draws
// what each present damaged, with blinking done by timed redraws of the blinking cells.
#include "host/terminal/terminal_display.h"

#include <errno.h>
#include <locale.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/screen/blink.h"
#include "host/screen/screen.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_curses.h"
#include "host/terminal/terminal_glyphs.h"
#include "host/terminal/terminal_legend.h"
#include "host/terminal/terminal_locale.h"
#include "host/terminal/terminal_notice.h"
#include "host/terminal/terminal_probe.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminal_type.h"

namespace termdisplay {

namespace {

// What the display shows, kept to redraw it whole after a resize or a stop.
struct Frame {
  int columns = 80;
  ScreenCells cells{};
  bool cursorVisible = false;
  int cursorRow = 1;
  int cursorColumn = 1;
  bool valid = false;
};

// The largest terminal the display takes on. The library counts rows and columns in 16-bit
// numbers and keeps three copies of the screen at about 28 bytes a cell: 32767x32767 would be
// 90 GB. A larger terminal gets the size notice, drawn in this much of it.
constexpr int largestRows = 1000;
constexpr int largestColumns = 1000;

// The width that the game's screen needs; the 80 columns of the start and the exit are only a
// blank screen, shown cropped on a narrower terminal.
constexpr int neededColumns = 40;

// One line of the key legend as drawn: where, and its keys and texts.
struct LegendLine {
  int y = 0, x = 0;
  std::vector<LegendEntry> segments;
  friend bool operator==(const LegendLine&, const LegendLine&) = default;
};

struct Display {
  SCREEN* screen = nullptr;
  termios shellModes{};  // as found at open
  int rows = 24;         // the terminal's size as the library has it
  int width = 80;
  int reportedRows = 24;  // and as the terminal reports it, perhaps larger
  int reportedWidth = 80;
  Frame frame;
  int blinking = 0;     // blinking cells with a visible glyph in the frame
  bool blinkOn = true;  // the phase last drawn
  BlinkClock blink;
  bool cursorShown = false;  // what curs_set was last given
  bool utf8 = true;          // the terminal decodes UTF-8; else only ASCII bytes are written
  Colours colours;
  bool doubleWidthLines = false;        // the terminal draws DECDWL lines
  bool wide = false;                    // every row is drawn double width now
  bool lineAttributes = false;          // rows have been drawn double width
  bool shiftF1 = false;                 // the legend names Shift+F1 for F1 (VTE terminals)
  std::vector<LegendLine> legendLines;  // the legend as drawn now
  GlyphTable glyphs = {};
  std::string typedAhead;  // what the terminal sent during the probe besides its answer
};

Display display;

int clamped(int value, int largest) { return value < largest ? value : largest; }

// The size the terminal reports, kept as it is (it may be more than the display takes on).
void readTerminalSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    display.reportedRows = ws.ws_row;
    display.reportedWidth = ws.ws_col;
  } else if (display.screen != nullptr) {
    display.reportedRows = LINES;
    display.reportedWidth = COLS;
  }
}

// Takes the terminal's size, clamped to what the display takes on. False when the library
// cannot make a screen of that size (out of memory): it keeps the one it had.
// Whether each row is drawn double width (DECDWL): on a terminal that draws such lines and has
// at least 80 columns, the 40-column screen fills the terminal's width as on the PC. Every row
// is double then, and the library is given half the columns.
bool wideWanted() {
  return display.doubleWidthLines && display.frame.valid && display.frame.columns == 40 &&
         display.reportedWidth >= 80 && display.reportedWidth <= largestColumns;
}

bool queryTerminalSize() {
  readTerminalSize();
  display.wide = wideWanted();
  const int rows = clamped(display.reportedRows, largestRows);
  const int columns =
      display.wide ? display.reportedWidth / 2 : clamped(display.reportedWidth, largestColumns);
  bool ok = true;
  if (rows != LINES || columns != COLS) ok = resize_term(rows, columns) == OK;
  display.rows = LINES;
  display.width = COLS;
  return ok;
}

bool tooLarge() {
  return display.reportedRows > display.rows ||
         display.reportedWidth > (display.wide ? 2 * display.width + 1 : display.width);
}
int neededWidth() {
  return display.frame.columns < neededColumns ? display.frame.columns : neededColumns;
}
// A terminal of fewer than 25 rows leaves out first the rows that the game never writes (so
// that 24, 23 and 22 rows lose no cell), and then row 1, which holds only the title word: that
// goes into the terminal's title instead.
int rowsMissing() { return display.rows >= screenRows ? 0 : screenRows - display.rows; }
constexpr int blankRowCount =
    static_cast<int>(sizeof rowsNeverWritten / sizeof rowsNeverWritten[0]);
bool fits() {
  return !tooLarge() && display.width >= neededWidth() && rowsMissing() <= blankRowCount + 1;
}
bool rowOneInTitle() { return fits() && rowsMissing() == blankRowCount + 1; }
bool leftOut(int row) {
  const int missing = rowsMissing();
  for (int i = 0; i < missing && i < blankRowCount; ++i)
    if (rowsNeverWritten[i] == row) return true;
  return row == 1 && missing > blankRowCount;
}
// The terminal's row (from 0) of a screen row, or -1 for a row left out.
int terminalRow(int row) {
  if (leftOut(row)) return -1;
  int y = display.rows > screenRows ? (display.rows - screenRows) / 2 : 0;
  for (int r = 1; r < row; ++r)
    if (!leftOut(r)) ++y;
  return y;
}
int left() {
  return display.width > display.frame.columns ? (display.width - display.frame.columns) / 2 : 0;
}

bool blankGlyph(std::uint8_t code) { return code == ' ' || code == 0 || code == 255; }

void countBlinking() {
  int n = 0;
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= display.frame.columns; ++c) {
      const ScreenCell& cell = display.frame.cells[r][c];
      if ((cell.attribute & 0x80) && !blankGlyph(cell.code)) ++n;
    }
  display.blinking = n;
}

bool phaseAt(std::int64_t now) { return blinkShownAt(display.blink, now); }

void drawCell(int row, int column) {
  const ScreenCell& cell = display.frame.cells[row][column];
  const int fg = cell.attribute & 15;
  const Glyph& glyph = display.glyphs[cell.code];
  wchar_t text[2] = {glyph.character, 0};
  attr_t attributes = display.colours.attributes[fg] | glyph.attributes;
  if ((cell.attribute & 0x80) && !display.blinkOn) {
    text[0] = L' ';
    attributes = display.colours.attributes[fg];
  }
  cchar_t cc;
  setcchar(&cc, text, attributes, display.colours.pairs[fg], nullptr);
  const int y = terminalRow(row);
  if (y >= 0) mvwadd_wch(stdscr, y, left() + column - 1, &cc);
}

void drawBlinkingCells() {
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= display.frame.columns; ++c)
      if (display.frame.cells[r][c].attribute & 0x80) drawCell(r, c);
}

void placeCursor() {
  const bool show = fits() && display.frame.cursorVisible;
  if (show != display.cursorShown) {
    curs_set(show ? 1 : 0);
    display.cursorShown = show;
  }
  leaveok(stdscr, show ? FALSE : TRUE);
  if (show && terminalRow(display.frame.cursorRow) >= 0) {
    const int column = display.frame.cursorColumn > display.frame.columns
                           ? display.frame.columns
                           : display.frame.cursorColumn;
    wmove(stdscr, terminalRow(display.frame.cursorRow), left() + column - 1);
  }
}

int segmentsLength(const std::vector<LegendEntry>& segments) {
  int n = 0;
  for (const LegendEntry& e : segments)
    n += static_cast<int>((e.key.empty() ? 0 : e.key.size() + 1) + e.text.size()) + (n ? 2 : 0);
  return n;
}

// Where the legend goes: beside the screen where the terminal has room to its right (from
// the board's first row), else below it with a blank row between, else nowhere. Never over
// a cell of the screen, and never cut short.
std::vector<LegendLine> layOutLegend(const std::vector<LegendEntry>& entries) {
  std::vector<LegendLine> lines;
  if (entries.empty() || !fits()) return lines;
  const int right = left() + display.frame.columns;
  std::size_t keyWidth = 0;
  for (const LegendEntry& e : entries) keyWidth = std::max(keyWidth, e.key.size());
  int widest = 0;
  for (const LegendEntry& e : entries)
    widest = std::max(widest, static_cast<int>((e.key.empty() ? 0 : keyWidth + 1) + e.text.size()));
  const int top = terminalRow(5);
  if (display.width - right >= widest + 1 &&
      top + static_cast<int>(entries.size()) <= display.rows) {
    int y = top;
    for (const LegendEntry& e : entries) {
      LegendEntry padded = e;
      if (!padded.key.empty()) padded.key.resize(keyWidth, ' ');
      lines.push_back(LegendLine{y++, right + 1, {padded}});
    }
    return lines;
  }
  // Below: the entries side by side, a text without a key that goes on the one before it
  // (it starts with a blank) joined to it, wrapped at the screen's width.
  std::vector<LegendEntry> tokens;
  for (const LegendEntry& e : entries) {
    if (e.key.empty() && !tokens.empty() && !e.text.empty() && e.text[0] == ' ') {
      tokens.back().text += e.text;
    } else {
      tokens.push_back(e);
    }
  }
  int y = terminalRow(screenRows) + 2;
  LegendLine line{y, left(), {}};
  for (const LegendEntry& t : tokens) {
    std::vector<LegendEntry> longer = line.segments;
    longer.push_back(t);
    if (!line.segments.empty() && segmentsLength(longer) > display.frame.columns) {
      lines.push_back(line);
      line = LegendLine{++y, left(), {t}};
    } else {
      line.segments = longer;
    }
  }
  lines.push_back(line);
  for (const LegendLine& l : lines)
    if (l.y >= display.rows || segmentsLength(l.segments) > display.width - l.x) return {};
  return lines;
}

void drawLegendLine(const LegendLine& line, bool blank) {
  wmove(stdscr, line.y, line.x);
  const short grey = display.colours.pairs[7], yellow = display.colours.pairs[14];
  bool first = true;
  for (const LegendEntry& e : line.segments) {
    std::string key = e.key.empty() ? "" : e.key + " ";
    std::string text = (first ? "" : "  ") + e.text;
    first = false;
    if (blank) {
      key.assign(key.size(), ' ');
      text.assign(text.size(), ' ');
    }
    wattr_set(stdscr, display.colours.attributes[7], grey, nullptr);
    waddnstr(stdscr, text.c_str(), static_cast<int>(text.size()) - static_cast<int>(e.text.size()));
    wattr_set(stdscr, display.colours.attributes[14], yellow, nullptr);
    waddstr(stdscr, key.c_str());
    wattr_set(stdscr, display.colours.attributes[7], grey, nullptr);
    waddstr(stdscr, text.c_str() + (text.size() - e.text.size()));
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

// Draws the legend of what the frame shows, blanking the one drawn before if it differs.
void updateLegend(bool cleared) {
  std::vector<LegendLine> lines =
      layOutLegend(legendFor(display.frame.cells, display.frame.columns, display.shiftF1));
  if (!cleared && lines == display.legendLines) return;
  if (!cleared)
    for (const LegendLine& l : display.legendLines) drawLegendLine(l, true);
  for (const LegendLine& l : lines) drawLegendLine(l, false);
  display.legendLines = std::move(lines);
}

void drawNotice() {
  drawSizeNotice(NoticeSizes{display.rows, display.width, display.reportedRows,
                             display.reportedWidth, screenRows, neededColumns,
                             screenRows - blankRowCount - 1, largestRows, largestColumns});
}

void armEmergency();

void drawWhole() {
  werase(stdscr);
  const std::string titleBefore = titleRestoreBytes();
  if (rowOneInTitle()) {
    showTitle();
  } else {
    restoreTitle();
  }
  if (titleRestoreBytes() != titleBefore) armEmergency();
  if (fits()) {
    for (int r = 1; r <= screenRows; ++r)
      for (int c = 1; c <= display.frame.columns; ++c) drawCell(r, c);
    updateLegend(true);
  } else {
    display.legendLines.clear();
    drawNotice();
  }
  placeCursor();
}

// Each row of the terminal double width while the display is wide, and single again once it
// is not: after every update, since a clear of the screen makes rows single.
// The library leaves the cursor where stdscr's is (home unless it is shown), so that after
// its update the cursor is where it believes; the rows' attributes go out after it, ending
// with the cursor put back there.
void sendLineAttributes() {
  if (!display.wide && !display.lineAttributes) return;
  int cy = 0, cx = 0;
  if (display.cursorShown) getyx(stdscr, cy, cx);
  std::string out;
  for (int y = 1; y <= display.reportedRows && y <= largestRows; ++y)
    out += "\x1b[" + std::to_string(y) + ";1H" + (display.wide ? "\x1b#6" : "\x1b#5");
  out += "\x1b[" + std::to_string(cy + 1) + ";" + std::to_string(cx + 1) + "H";
  for (std::size_t done = 0; done < out.size();) {
    const ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{STDOUT_FILENO, POLLOUT, 0};  // as the library does: wait for room
      poll(&room, 1, -1);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  display.lineAttributes = display.wide;
}

// Rows single width again, for giving the terminal back.
void singleRows() {
  display.wide = false;
  sendLineAttributes();
}

void refresh() {
  if (display.wide || display.lineAttributes) {
    if (!display.cursorShown) wmove(stdscr, 0, 0);
    leaveok(stdscr, FALSE);
  }
  wrefresh(stdscr);
  sendLineAttributes();
}

// Whole repaint of the terminal, for when its contents are unknown.
void repaint() {
  clearok(curscr, TRUE);
  drawWhole();
  refresh();
}

// The title's pop too, while the game's name is in it.
void armEmergency() {
  termsig::armEmergency(capabilityBytes("op") + capabilityBytes("sgr0") + capabilityBytes("cnorm") +
                            capabilityBytes("rmcup") + titleRestoreBytes(),
                        display.shellModes);
}

// Bytes as they come, without waiting: the game decodes keys itself.
void setInputModes() {
  termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  t.c_iflag &=
      ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | PARMRK | BRKINT);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
}

}  // namespace

bool open(std::string& error) {
  if (tcgetattr(STDIN_FILENO, &display.shellModes) != 0) {
    error = "needs a terminal: cannot read the terminal's settings";
    return false;
  }
  setlocale(LC_ALL, "");
  setlocale(LC_NUMERIC, "C");

  const char* name = std::getenv("TERM");
  const std::string termName = name ? name : "";
  if (termName == "dumb") {
    error = "the terminal type 'dumb' cannot place text on the screen";
    return false;
  }
  display.typedAhead.clear();
  const TerminalAnswers answers = probeTerminal(display.shellModes, display.typedAhead);
  display.utf8 = answers.utf8;
  display.doubleWidthLines = answers.doubleWidthLines;
  chooseLocale(display.utf8);
  // The description that TERM names, else one that most terminals of today understand.
  const char* type = nullptr;
  int lookupErrno = 0;
  Lookup found = lookUp(nullptr, lookupErrno);
  if (found == Lookup::Unknown) {
    type = "xterm-256color";
    found = lookUp(type, lookupErrno);
    if (found == Lookup::Unknown) {
      error = "unknown terminal type '" + termName +
              "' and no description of xterm-256color to use instead";
      return false;
    }
  }
  if (found == Lookup::Failed) {
    error = "cannot read the description of terminal type '" + std::string(type ? type : termName) +
            "': " + strerror(lookupErrno);
    return false;
  }
  // Where the environment says the terminal takes 24-bit colour, the direct-colour description
  // of the same terminal, if there is one.
  std::string direct;
  if (environmentSaysDirect()) {
    direct = directVariant(type ? type : termName);
    int ignored = 0;
    if (!direct.empty() && lookUp(direct.c_str(), ignored) == Lookup::Found) type = direct.c_str();
  }
  // The library starts at the terminal's size clamped to what the display takes on, never at
  // a size larger than it can hold.
  readTerminalSize();
  use_env(TRUE);
  use_tioctl(FALSE);
  {
    const StartSize size(clamped(display.reportedRows, largestRows),
                         clamped(display.reportedWidth, largestColumns));
    errno = 0;
    display.screen = newterm(type, stdout, stdin);
  }
  if (display.screen == nullptr) {
    error = "cannot set up the screen: " + std::string(strerror(errno != 0 ? errno : ENOMEM));
    return false;
  }
  set_term(display.screen);
  fillGlyphs(display.utf8, display.glyphs);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);  // every update goes out whole, typed keys or not
  scrollok(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  curs_set(0);
  display.cursorShown = false;
  setInputModes();
  def_prog_mode();
  display.colours = setUpColours();
  display.shiftF1 = vteTerminal();
  display.legendLines.clear();
  // The whole terminal in the PC's black, as the PC's screen was, around the game's screen too.
  if (display.colours.black != 0) wbkgdset(stdscr, COLOR_PAIR(display.colours.black) | ' ');
  armEmergency();
  if (!queryTerminalSize()) {
    const int e = errno != 0 ? errno : ENOMEM;
    close();
    error = "the terminal is too large: cannot set up a screen of " +
            std::to_string(display.reportedWidth) + "x" + std::to_string(display.reportedRows) +
            ": " + strerror(e);
    return false;
  }
  display.frame = Frame{};
  display.blinking = 0;
  display.blinkOn = true;
  return true;
}

std::size_t takeEarlyInput(std::uint8_t* buffer, std::size_t capacity) {
  const std::size_t n = std::min(capacity, display.typedAhead.size());
  std::memcpy(buffer, display.typedAhead.data(), n);
  display.typedAhead.erase(0, n);
  return n;
}

void close() {
  if (!display.screen) return;
  // Neither a size notice nor the black is left behind on a terminal without an alternate
  // screen.
  if (display.frame.valid && (!fits() || capabilityBytes("rmcup").empty())) {
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    wrefresh(stdscr);
  }
  singleRows();
  curs_set(1);
  restoreTitle();
  endwin();
  termsig::disarmEmergency();
  delscreen(display.screen);
  display.screen = nullptr;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &display.shellModes);
}

void present(const ScreenFrame& s, const ScreenDamage& damage, std::int64_t now) {
  if (!display.screen) return;
  if (!display.frame.valid) display.blink.origin = now;
  Frame& f = display.frame;
  const ScreenDamage changed = applyDamage(s, damage, f.cells, s.columns != f.columns || !f.valid);
  const bool whole = changed.whole;
  f.columns = s.columns;
  f.cursorVisible = s.cursorVisible;
  f.cursorRow = s.cursorRow;
  f.cursorColumn = s.cursorColumn;
  f.valid = true;
  countBlinking();
  // A change of width may change whether rows are drawn double.
  if (whole && wideWanted() != display.wide) {
    queryTerminalSize();
    clearok(curscr, TRUE);
  }

  const bool phase = phaseAt(now);
  const bool phaseChanged = phase != display.blinkOn;
  display.blinkOn = phase;
  if (whole) {
    drawWhole();
  } else if (fits()) {
    for (int r = 1; r <= screenRows; ++r) {
      const int from = changed.from[static_cast<std::size_t>(r)];
      if (from == 0) continue;
      const int to = changed.to[static_cast<std::size_t>(r)];
      for (int c = from; c <= to; ++c) drawCell(r, c);
    }
    if (phaseChanged) drawBlinkingCells();
    updateLegend(false);
    placeCursor();
  }
  refresh();
}

std::int64_t nextBlinkToggle(std::int64_t now) {
  if (!display.screen || !display.frame.valid || display.blinking == 0 || !fits()) return INT64_MAX;
  return ::nextBlinkToggle(display.blink, now);
}

void updateBlink(std::int64_t now) {
  if (!display.screen || !display.frame.valid) return;
  const bool phase = phaseAt(now);
  if (phase == display.blinkOn) return;
  display.blinkOn = phase;
  if (display.blinking == 0 || !fits()) return;
  drawBlinkingCells();
  placeCursor();
  refresh();
}

void resize() {
  if (!display.screen) return;
  queryTerminalSize();
  repaint();
}

void leave() {
  if (!display.screen) return;
  termsig::disarmEmergency();
  def_prog_mode();
  singleRows();
  restoreTitle();
  endwin();  // shows the cursor and leaves the alternate screen
}

void resume() {
  if (!display.screen) return;
  reset_prog_mode();
  armEmergency();
  queryTerminalSize();
  display.cursorShown = !(fits() && display.frame.cursorVisible);  // sends the cursor's state again
  repaint();
}

}  // namespace termdisplay
