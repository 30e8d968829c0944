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

Display display;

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
      display.glyphs[code] = u;
    } else if (u == 0x00A0) {
      display.glyphs[code] = L' ';
    } else if (utf8 && wcwidth(u) == 1) {
      display.glyphs[code] = u;
    } else {
      display.glyphs[code] = asciiStandIn(c);
    }
  }
}

void setUpColours() {
  for (int i = 0; i < 16; ++i) {
    display.pairs[i] = 0;
    display.attributes[i] = (i >= 8) ? A_BOLD : A_NORMAL;
  }
  if (!has_colors() || start_color() != OK || COLOR_PAIRS < 17) return;
  use_default_colors();  // around the game's cells the terminal keeps its own colours
  for (int i = 0; i < 16; ++i) {
    short fg;
    short bg = COLOR_BLACK;
    display.attributes[i] = A_NORMAL;
    if (COLORS >= 256) {
      fg = xterm256[i];
      bg = xterm256Black;
    } else if (COLORS >= 16) {
      fg = static_cast<short>(ansiOrder[i % 8] + (i >= 8 ? 8 : 0));
    } else {
      fg = ansiOrder[i % 8];
      if (i >= 8) display.attributes[i] = A_BOLD;
    }
    init_pair(static_cast<short>(i + 1), fg, bg);
    display.pairs[i] = static_cast<short>(i + 1);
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
  display.rows = LINES;
  display.width = COLS;
}

bool fits() { return display.width >= display.frame.columns && display.rows >= screenRows; }
int top() { return (display.rows - screenRows) / 2; }
int left() { return (display.width - display.frame.columns) / 2; }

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

bool phaseAt(std::int64_t now) { return ((now - display.blinkOrigin) / blinkPhaseNanos) % 2 == 0; }

void drawCell(int row, int column) {
  const ScreenCell& cell = display.frame.cells[row][column];
  const int fg = cell.attribute & 15;
  wchar_t text[2] = {display.glyphs[cell.code], 0};
  if ((cell.attribute & 0x80) && !display.blinkOn) text[0] = L' ';
  cchar_t cc;
  setcchar(&cc, text, display.attributes[fg], display.pairs[fg], nullptr);
  mvwadd_wch(stdscr, top() + row - 1, left() + column - 1, &cc);
}

void drawBlinkingCells() {
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= display.frame.columns; ++c)
      if (display.frame.cells[r][c].attribute & 0x80) drawCell(r, c);
}

void drawNotice() {
  char text[96];
  std::snprintf(text, sizeof text, "ZELTRAN needs %dx%d - now %dx%d", display.frame.columns, screenRows,
                display.width, display.rows);
  int length = static_cast<int>(strlen(text));
  if (length > display.width) length = display.width;
  mvwaddnstr(stdscr, (display.rows - 1) / 2, (display.width - length) / 2, text, length);
}

void placeCursor() {
  const bool show = fits() && display.frame.cursorVisible;
  if (show != display.cursorShown) {
    curs_set(show ? 1 : 0);
    display.cursorShown = show;
  }
  leaveok(stdscr, show ? FALSE : TRUE);
  if (show) {
    const int column = display.frame.cursorColumn > display.frame.columns ? display.frame.columns : display.frame.cursorColumn;
    wmove(stdscr, top() + display.frame.cursorRow - 1, left() + column - 1);
  }
}

void drawWhole() {
  werase(stdscr);
  if (fits()) {
    for (int r = 1; r <= screenRows; ++r)
      for (int c = 1; c <= display.frame.columns; ++c) drawCell(r, c);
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
                        display.shellModes);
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
  if (tcgetattr(STDIN_FILENO, &display.shellModes) != 0) {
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
  display.screen = newterm(nullptr, stdout, stdin);
  if (display.screen == nullptr) display.screen = newterm("xterm-256color", stdout, stdin);
  if (display.screen == nullptr) {
    error = "unknown terminal type '" + termName + "' and no description of xterm-256color to use instead";
    return false;
  }
  set_term(display.screen);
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
  setUpColours();
  armEmergency();
  queryTerminalSize();
  display.frame = Frame{};
  display.blinking = 0;
  display.blinkOn = true;
  return true;
}

bool isOpen() { return display.screen != nullptr; }

void close() {
  if (!display.screen) return;
  curs_set(1);
  endwin();
  termsig::disarmEmergency();
  delscreen(display.screen);
  display.screen = nullptr;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &display.shellModes);
}

void present(TextScreen& s, std::int64_t now) {
  if (!display.screen) {
    clearDamage(s);
    return;
  }
  if (!display.frame.valid) display.blinkOrigin = now;
  const bool whole = s.damage.whole || s.columns != display.frame.columns || !display.frame.valid;
  Frame& f = display.frame;
  if (whole) {
    f.columns = s.columns;
    f.cells = s.cells;
  } else {
    for (int r = 1; r <= screenRows; ++r) {
      const int from = s.damage.from[static_cast<std::size_t>(r)];
      if (from == 0) continue;
      const int to = s.damage.to[static_cast<std::size_t>(r)];
      for (int c = from; c <= to; ++c) f.cells[r][c] = s.cells[r][c];
    }
  }
  f.cursorVisible = s.cursorVisible;
  f.cursorRow = s.cursorRow;
  f.cursorColumn = s.cursorColumn;
  f.valid = true;
  countBlinking();

  const bool phase = phaseAt(now);
  const bool phaseChanged = phase != display.blinkOn;
  display.blinkOn = phase;
  if (whole) {
    drawWhole();
  } else if (fits()) {
    for (int r = 1; r <= screenRows; ++r) {
      const int from = s.damage.from[static_cast<std::size_t>(r)];
      if (from == 0) continue;
      const int to = s.damage.to[static_cast<std::size_t>(r)];
      for (int c = from; c <= to; ++c) drawCell(r, c);
    }
    if (phaseChanged) drawBlinkingCells();
    placeCursor();
  }
  wrefresh(stdscr);
  clearDamage(s);
}

std::int64_t nextBlinkToggle(std::int64_t now) {
  if (!display.screen || !display.frame.valid || display.blinking == 0 || !fits()) return INT64_MAX;
  const std::int64_t phases = (now - display.blinkOrigin) / blinkPhaseNanos;
  return display.blinkOrigin + (phases + 1) * blinkPhaseNanos;
}

void updateBlink(std::int64_t now) {
  if (!display.screen || !display.frame.valid) return;
  const bool phase = phaseAt(now);
  if (phase == display.blinkOn) return;
  display.blinkOn = phase;
  if (display.blinking == 0 || !fits()) return;
  drawBlinkingCells();
  placeCursor();
  wrefresh(stdscr);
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
