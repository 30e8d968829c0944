#include "host/real/terminal_display.h"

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

struct Display {
  SCREEN* screen = nullptr;
  termios shellModes{};  // as found at open
  int rows = 24;         // the terminal's size
  int width = 80;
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

void queryTerminalSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  d.rows = LINES;
  d.width = COLS;
}

bool fits() { return d.width >= d.frame.columns && d.rows >= screenRows; }
int top() { return (d.rows - screenRows) / 2; }
int left() { return (d.width - d.frame.columns) / 2; }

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
  std::snprintf(text, sizeof text, "ZELTRAN needs %dx%d - now %dx%d", d.frame.columns, screenRows,
                d.width, d.rows);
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
  use_tioctl(TRUE);
  d.screen = newterm(nullptr, stdout, stdin);
  if (d.screen == nullptr) d.screen = newterm("xterm-256color", stdout, stdin);
  if (d.screen == nullptr) {
    error = "unknown terminal type '" + termName + "' and no description of xterm-256color to use instead";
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
  queryTerminalSize();
  d.frame = Frame{};
  d.blinking = 0;
  d.blinkOn = true;
  return true;
}

bool isOpen() { return d.screen != nullptr; }

void close() {
  if (!d.screen) return;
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
