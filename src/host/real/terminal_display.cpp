#include "host/real/terminal_display.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these two are words of our own.
#undef columns
#undef lines

#include "console/text_screen.h"
#include "host/real/cp437.h"
#include "host/real/terminal_signals.h"

namespace termdisplay {

namespace {

// What the display shows, kept to redraw it whole after a resize or a stop.
struct Frame {
  int columns = 80;
  std::array<std::array<ScreenCell, maxColumns + 1>, screenRows + 1> cells{};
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

struct Display {
  SCREEN* screen = nullptr;
  termios shellModes{};  // as found at open
  int rows = 24;         // the terminal's size as the library has it
  int width = 80;
  int reportedRows = 24;  // and as the terminal reports it, perhaps larger
  int reportedWidth = 80;
  Frame frame;
  int blinking = 0;          // blinking cells with a visible glyph in the frame
  bool blinkOn = true;       // the phase last drawn
  std::int64_t blinkOrigin = 0;
  bool cursorShown = false;  // what curs_set was last given
  attr_t attributes[16] = {};
  short pairs[16] = {};
  wchar_t glyphs[256] = {};
};

Display d;

// The xterm 256-colour palette entries nearest to the PC's 16 colours; 16 is black.
constexpr short xterm256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
constexpr short xterm256Black = 16;
// The PC's colour order (blue first) in the terminal's order (red first), for 8 and 16 colours.
constexpr short ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// LINES and COLUMNS, which the library reads at start in place of the terminal's size, set to
// the size given for as long as this lives, and then as they were.
class StartSize {
 public:
  StartSize(int rows, int columns) : lines_(saved("LINES")), columns_(saved("COLUMNS")) {
    setenv("LINES", std::to_string(rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(columns).c_str(), 1);
  }
  ~StartSize() {
    restore("LINES", lines_);
    restore("COLUMNS", columns_);
  }
  StartSize(const StartSize&) = delete;
  StartSize& operator=(const StartSize&) = delete;

 private:
  struct Value {
    bool set;
    std::string text;
  };
  static Value saved(const char* name) {
    const char* value = std::getenv(name);
    return Value{value != nullptr, value ? value : ""};
  }
  static void restore(const char* name, const Value& value) {
    if (value.set) {
      setenv(name, value.text.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  Value lines_;
  Value columns_;
};

enum class Lookup { Found, Unknown, Failed };

// Whether the terminal description of the type (TERM when null) can be read, without
// starting the library: so that a failure can say why (a start that fails also leaks).
// Running out of memory or descriptors is not taken for an unknown type.
Lookup lookUp(const char* type, int& error) {
  int status = 0;
  errno = 0;
  if (setupterm(type, STDOUT_FILENO, &status) == OK) {
    del_curterm(cur_term);
    return Lookup::Found;
  }
  error = errno;
  if (error == ENOMEM || error == EMFILE || error == ENFILE) return Lookup::Failed;
  // The library takes a description it could not open for want of descriptors for one that
  // is not there; a file of our own, opened the same way, tells the two apart.
  FILE* probe = std::fopen("/dev/null", "re");
  if (probe == nullptr && (errno == EMFILE || errno == ENFILE)) {
    error = errno;
    return Lookup::Failed;
  }
  if (probe != nullptr) std::fclose(probe);
  return Lookup::Unknown;
}

bool utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0);
}

// The glyphs need a UTF-8 locale: in any other, the library writes blanks for them.
bool chooseLocale() {
  setlocale(LC_ALL, "");
  setlocale(LC_NUMERIC, "C");
  if (utf8Locale()) return true;
  if (setlocale(LC_CTYPE, "C.UTF-8") && utf8Locale()) return true;
  if (setlocale(LC_CTYPE, "en_US.UTF-8") && utf8Locale()) return true;
  setlocale(LC_CTYPE, "C");
  return false;
}

// A stand-in for a glyph that the locale or the terminal cannot show in one cell.
wchar_t asciiStandIn(std::uint8_t code) {
  switch (code) {
    case 15: return L'*';
    case 196: case 205: return L'-';
    case 179: case 186: return L'|';
    case 219: case 176: case 177: case 178: case 220: case 221: case 222: case 223: return L'#';
    case 249: case 250: case 7: return L'.';
    case 0: case 255: return L' ';
    default: break;
  }
  if (code >= 180 && code <= 218) return L'+';
  return L'?';
}

void fillGlyphs(bool utf8) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const wchar_t u = static_cast<wchar_t>(cp437ToUnicode(c));
    if (u < 128) {
      d.glyphs[code] = u;
    } else if (u == 0x00A0) {
      d.glyphs[code] = L' ';
    } else if (utf8 && wcwidth(u) == 1) {
      d.glyphs[code] = u;
    } else {
      d.glyphs[code] = asciiStandIn(c);
    }
  }
}

void setUpColours() {
  for (int i = 0; i < 16; ++i) {
    d.pairs[i] = 0;
    d.attributes[i] = (i >= 8) ? A_BOLD : A_NORMAL;
  }
  if (!has_colors() || start_color() != OK || COLOR_PAIRS < 17) return;
  use_default_colors();  // around the game's cells the terminal keeps its own colours
  for (int i = 0; i < 16; ++i) {
    short fg;
    short bg = COLOR_BLACK;
    d.attributes[i] = A_NORMAL;
    if (COLORS >= 256) {
      fg = xterm256[i];
      bg = xterm256Black;
    } else if (COLORS >= 16) {
      fg = static_cast<short>(ansiOrder[i % 8] + (i >= 8 ? 8 : 0));
    } else {
      fg = ansiOrder[i % 8];
      if (i >= 8) d.attributes[i] = A_BOLD;
    }
    init_pair(static_cast<short>(i + 1), fg, bg);
    d.pairs[i] = static_cast<short>(i + 1);
  }
}

// A capability's string without its padding ("$<5>"), which terminals of today do not need.
std::string capabilityBytes(const char* name) {
  std::string out;
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return out;
  for (const char* p = value; *p != 0; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

int clamped(int value, int largest) { return value < largest ? value : largest; }

// The size the terminal reports, kept as it is (it may be more than the display takes on).
void readTerminalSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    d.reportedRows = ws.ws_row;
    d.reportedWidth = ws.ws_col;
  } else if (d.screen != nullptr) {
    d.reportedRows = LINES;
    d.reportedWidth = COLS;
  }
}

// Takes the terminal's size, clamped to what the display takes on. False when the library
// cannot make a screen of that size (out of memory): it keeps the one it had.
bool queryTerminalSize() {
  readTerminalSize();
  const int rows = clamped(d.reportedRows, largestRows);
  const int columns = clamped(d.reportedWidth, largestColumns);
  bool ok = true;
  if (rows != LINES || columns != COLS) ok = resize_term(rows, columns) == OK;
  d.rows = LINES;
  d.width = COLS;
  return ok;
}

bool tooLarge() { return d.reportedRows > d.rows || d.reportedWidth > d.width; }
bool fits() {
  const int needed = d.frame.columns < neededColumns ? d.frame.columns : neededColumns;
  return !tooLarge() && d.width >= needed && d.rows >= screenRows;
}
int top() { return (d.rows - screenRows) / 2; }
int left() { return d.width > d.frame.columns ? (d.width - d.frame.columns) / 2 : 0; }

bool blankGlyph(std::uint8_t code) { return code == ' ' || code == 0 || code == 255; }

void countBlinking() {
  int n = 0;
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= d.frame.columns; ++c) {
      const ScreenCell& cell = d.frame.cells[r][c];
      if ((cell.attribute & 0x80) && !blankGlyph(cell.code)) ++n;
    }
  d.blinking = n;
}

bool phaseAt(std::int64_t now) { return ((now - d.blinkOrigin) / blinkPhaseNanos) % 2 == 0; }

void drawCell(int row, int column) {
  const ScreenCell& cell = d.frame.cells[row][column];
  const int fg = cell.attribute & 15;
  wchar_t text[2] = {d.glyphs[cell.code], 0};
  if ((cell.attribute & 0x80) && !d.blinkOn) text[0] = L' ';
  cchar_t cc;
  setcchar(&cc, text, d.attributes[fg], d.pairs[fg], nullptr);
  mvwadd_wch(stdscr, top() + row - 1, left() + column - 1, &cc);
}

void drawBlinkingCells() {
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= d.frame.columns; ++c)
      if (d.frame.cells[r][c].attribute & 0x80) drawCell(r, c);
}

void drawNotice() {
  char text[96];
  if (tooLarge()) {
    std::snprintf(text, sizeof text, "ZELTRAN needs %dx%d to %dx%d - now %dx%d", neededColumns,
                  screenRows, largestColumns, largestRows, d.reportedWidth, d.reportedRows);
  } else {
    std::snprintf(text, sizeof text, "ZELTRAN needs %dx%d - now %dx%d", neededColumns, screenRows,
                  d.width, d.rows);
  }
  int length = static_cast<int>(strlen(text));
  if (length > d.width) length = d.width;
  mvwaddnstr(stdscr, (d.rows - 1) / 2, (d.width - length) / 2, text, length);
}

void placeCursor() {
  const bool show = fits() && d.frame.cursorVisible;
  if (show != d.cursorShown) {
    curs_set(show ? 1 : 0);
    d.cursorShown = show;
  }
  leaveok(stdscr, show ? FALSE : TRUE);
  if (show) {
    const int column = d.frame.cursorColumn > d.frame.columns ? d.frame.columns : d.frame.cursorColumn;
    wmove(stdscr, top() + d.frame.cursorRow - 1, left() + column - 1);
  }
}

void drawWhole() {
  werase(stdscr);
  if (fits()) {
    for (int r = 1; r <= screenRows; ++r)
      for (int c = 1; c <= d.frame.columns; ++c) drawCell(r, c);
  } else {
    drawNotice();
  }
  placeCursor();
}

// Whole repaint of the terminal, for when its contents are unknown.
void repaint() {
  clearok(curscr, TRUE);
  drawWhole();
  wrefresh(stdscr);
}

void armEmergency() {
  termsig::armEmergency(capabilityBytes("op") + capabilityBytes("sgr0") + capabilityBytes("cnorm") +
                            capabilityBytes("rmcup"),
                        d.shellModes);
}

// Bytes as they come, without waiting: the game decodes keys itself.
void setInputModes() {
  termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  t.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | PARMRK | BRKINT);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
}

}  // namespace

bool open(std::string& error) {
  if (tcgetattr(STDIN_FILENO, &d.shellModes) != 0) {
    error = "needs a terminal: cannot read the terminal's settings";
    return false;
  }
  fillGlyphs(chooseLocale());

  const char* name = std::getenv("TERM");
  const std::string termName = name ? name : "";
  if (termName == "dumb") {
    error = "the terminal type 'dumb' cannot place text on the screen";
    return false;
  }
  // The description that TERM names, else one that most terminals of today understand.
  const char* type = nullptr;
  int lookupErrno = 0;
  Lookup found = lookUp(nullptr, lookupErrno);
  if (found == Lookup::Unknown) {
    type = "xterm-256color";
    found = lookUp(type, lookupErrno);
    if (found == Lookup::Unknown) {
      error = "unknown terminal type '" + termName + "' and no description of xterm-256color to use instead";
      return false;
    }
  }
  if (found == Lookup::Failed) {
    error = "cannot read the description of terminal type '" + std::string(type ? type : termName) +
            "': " + strerror(lookupErrno);
    return false;
  }
  // The library starts at the terminal's size clamped to what the display takes on, never at
  // a size larger than it can hold.
  readTerminalSize();
  use_env(TRUE);
  use_tioctl(FALSE);
  {
    const StartSize size(clamped(d.reportedRows, largestRows),
                         clamped(d.reportedWidth, largestColumns));
    errno = 0;
    d.screen = newterm(type, stdout, stdin);
  }
  if (d.screen == nullptr) {
    error = "cannot set up the screen: " + std::string(strerror(errno != 0 ? errno : ENOMEM));
    return false;
  }
  set_term(d.screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);  // every update goes out whole, typed keys or not
  scrollok(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  curs_set(0);
  d.cursorShown = false;
  setInputModes();
  def_prog_mode();
  setUpColours();
  armEmergency();
  if (!queryTerminalSize()) {
    const int e = errno != 0 ? errno : ENOMEM;
    close();
    error = "the terminal is too large: cannot set up a screen of " +
            std::to_string(d.reportedWidth) + "x" + std::to_string(d.reportedRows) + ": " + strerror(e);
    return false;
  }
  d.frame = Frame{};
  d.blinking = 0;
  d.blinkOn = true;
  return true;
}

bool isOpen() { return d.screen != nullptr; }

void close() {
  if (!d.screen) return;
  // A size notice is not left behind on a terminal without an alternate screen.
  if (d.frame.valid && !fits()) {
    werase(stdscr);
    wrefresh(stdscr);
  }
  curs_set(1);
  endwin();
  termsig::disarmEmergency();
  delscreen(d.screen);
  d.screen = nullptr;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &d.shellModes);
}

void present(TextScreen& s, std::int64_t now) {
  if (!d.screen) {
    clearDamage(s);
    return;
  }
  if (!d.frame.valid) d.blinkOrigin = now;
  Frame& f = d.frame;
  const ScreenDamage changed = applyDamage(s, f.cells, s.columns != f.columns || !f.valid);
  const bool whole = changed.whole;
  f.columns = s.columns;
  f.cursorVisible = s.cursorVisible;
  f.cursorRow = s.cursorRow;
  f.cursorColumn = s.cursorColumn;
  f.valid = true;
  countBlinking();

  const bool phase = phaseAt(now);
  const bool phaseChanged = phase != d.blinkOn;
  d.blinkOn = phase;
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
    placeCursor();
  }
  wrefresh(stdscr);
  clearDamage(s);
}

std::int64_t nextBlinkToggle(std::int64_t now) {
  if (!d.screen || !d.frame.valid || d.blinking == 0 || !fits()) return INT64_MAX;
  const std::int64_t phases = (now - d.blinkOrigin) / blinkPhaseNanos;
  return d.blinkOrigin + (phases + 1) * blinkPhaseNanos;
}

void updateBlink(std::int64_t now) {
  if (!d.screen || !d.frame.valid) return;
  const bool phase = phaseAt(now);
  if (phase == d.blinkOn) return;
  d.blinkOn = phase;
  if (d.blinking == 0 || !fits()) return;
  drawBlinkingCells();
  placeCursor();
  wrefresh(stdscr);
}

void resize() {
  if (!d.screen) return;
  queryTerminalSize();
  repaint();
}

void leave() {
  if (!d.screen) return;
  termsig::disarmEmergency();
  def_prog_mode();
  endwin();  // shows the cursor and leaves the alternate screen
}

void resume() {
  if (!d.screen) return;
  reset_prog_mode();
  armEmergency();
  queryTerminalSize();
  d.cursorShown = !(fits() && d.frame.cursorVisible);  // sends the cursor's state again
  repaint();
}

}  // namespace termdisplay
