#include "host/terminal/terminal_display.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these two are words of our own.
#undef columns
#undef lines

#include "host/screen/screen.h"
#include "host/screen/blink.h"
#include "host/screen/cp437.h"
#include "host/host.h"
#include "host/terminal/terminal_signals.h"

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

// How one code page 437 code is drawn: a character and what it needs beyond the cell's
// colour (the line-drawing set on an 8-bit terminal).
struct Glyph {
  wchar_t character = L' ';
  attr_t attributes = A_NORMAL;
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
  bool titleShown = false;   // the terminal's title says the game's name (24-row mode)
  attr_t attributes[16] = {};
  short pairs[16] = {};
  Glyph glyphs[256] = {};
  std::string typedAhead;  // what the terminal sent during the probe besides its answer
};

Display display;

// The xterm 256-colour palette entries nearest to the PC's 16 colours; 16 is black.
constexpr short xterm256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                240, 63, 83, 87, 203, 207, 227, 231};
constexpr short xterm256Black = 16;
// How long the encoding probe waits for the terminal's answer.
constexpr int probeMillis = 150;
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

// What the locale says of the terminal, for a terminal that does not answer the probe: the
// codeset of a locale that the environment names, UTF-8 when it names none.
bool localeSaysUtf8() {
  if (utf8Locale()) return true;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0) return false;
  }
  return true;
}

std::int64_t monotonicMillis() { return host::monotonicNanos() / 1'000'000; }

// Finds a cursor position report (ESC [ row ; column R) in the bytes; on success gives its
// column and takes it out of the bytes.
bool takePositionReport(std::string& bytes, int& column) {
  for (std::size_t start = bytes.find('\x1b'); start != std::string::npos;
       start = bytes.find('\x1b', start + 1)) {
    std::size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') continue;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (++i; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        numbers[which] = numbers[which] * 10 + (c - '0');
        digits = true;
        if (numbers[which] > 9999) break;
      } else if (c == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (i < bytes.size() && bytes[i] == 'R' && which == 1 && digits) {
      column = numbers[1];
      bytes.erase(start, i + 1 - start);
      return true;
    }
  }
  return false;
}

// Asks the terminal whether it decodes UTF-8: from column 1, one two-byte character (é, whose
// bytes are no C1 controls in an 8-bit terminal), then the cursor position. Column 2: one
// cell, UTF-8; column 3: two cells, an 8-bit terminal. The character is erased again. Keys
// that arrive meanwhile are kept for the game's input. Without an answer in time the locale
// decides.
bool probeUtf8(std::string& typedAhead) {
  termios quiet = display.shellModes;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);

  static const char ask[] = "\r\xc3\xa9\x1b[6n";
  bool asked = true;
  for (std::size_t done = 0; done < sizeof ask - 1;) {
    const ssize_t n = write(STDOUT_FILENO, ask + done, sizeof ask - 1 - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      asked = false;
      break;
    }
  }
  int column = 0;
  bool answered = false;
  const std::int64_t deadline = monotonicMillis() + probeMillis;
  while (asked && !answered) {
    const std::int64_t left = deadline - monotonicMillis();
    if (left <= 0) break;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    typedAhead.append(buffer, static_cast<std::size_t>(n));
    answered = takePositionReport(typedAhead, column);
  }
  static const char erase[] = "\r\x1b[K";
  if (write(STDOUT_FILENO, erase, sizeof erase - 1) < 0) {
    // Nothing to do: the screen is cleared when the game takes it.
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &display.shellModes);
  if (answered && column == 2) return true;
  if (answered && column > 2) return false;
  return localeSaysUtf8();
}

// For a UTF-8 terminal the library needs a UTF-8 locale, whatever the environment names; for
// an 8-bit one the C locale, in which it writes nothing but ASCII.
void chooseLocale(bool utf8) {
  if (!utf8) {
    setlocale(LC_CTYPE, "C");
    return;
  }
  if (utf8Locale()) return;
  if (setlocale(LC_CTYPE, "C.UTF-8") && utf8Locale()) return;
  if (setlocale(LC_CTYPE, "en_US.UTF-8") && utf8Locale()) return;
  setlocale(LC_CTYPE, "C");  // no UTF-8 locale at all: ASCII stand-ins
}

// A stand-in for a glyph that the terminal cannot show in one cell.
wchar_t asciiStandIn(std::uint8_t code) {
  switch (code) {
    case 15: return L'*';
    case 196:
    case 205: return L'-';
    case 179:
    case 186: return L'|';
    case 219:
    case 176:
    case 177:
    case 178:
    case 220:
    case 221:
    case 222:
    case 223: return L'#';
    case 249:
    case 250:
    case 7: return L'.';
    case 0:
    case 255: return L' ';
    default: break;
  }
  if (code >= 180 && code <= 218) return L'+';
  return L'?';
}

// The lamps: the lit one must stand out from the unlit one in common terminal fonts. Code 249
// is drawn as the small middle dot (code 250's glyph): U+2219 is a large dot in DejaVu Sans
// Mono and Noto Mono, as heavy as their sun.
constexpr wchar_t unlitLamp = 0x00B7;

// The line-drawing characters (by their letter in the terminal's alternate set) that stand for
// code page 437 codes on an 8-bit terminal; the lit lamp is the diamond, in bold.
struct LineDrawing {
  std::uint8_t code;
  char letter;
  bool bold;
};
// clang-format off
constexpr LineDrawing lineDrawing[] = {
    {15, '`', true},  {196, 'q', false}, {219, '0', false}, {249, '~', false}, {250, '~', false},
    {179, 'x', false}, {218, 'l', false}, {191, 'k', false}, {192, 'm', false}, {217, 'j', false},
    {197, 'n', false}, {195, 't', false}, {180, 'u', false}, {193, 'v', false}, {194, 'w', false},
    {176, 'a', false}, {177, 'a', false}, {178, 'a', false}, {248, 'f', false}, {241, 'g', false},
    {243, 'y', false}, {242, 'z', false}, {227, '{', false}, {156, '}', false},
};
// clang-format on

// Needs the terminal description (the alternate set's map) loaded.
void fillGlyphs() {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const wchar_t u = static_cast<wchar_t>(cp437ToUnicode(c));
    Glyph& g = display.glyphs[code];
    g.attributes = A_NORMAL;
    if (u < 128) {
      g.character = u;
    } else if (u == 0x00A0) {
      g.character = L' ';
    } else if (display.utf8 && wcwidth(u) == 1) {
      g.character = (code == 249) ? unlitLamp : u;
    } else {
      g.character = asciiStandIn(c);
    }
    if (code == 15) g.attributes = A_BOLD;  // the lit lamp, as heavy as the font can make it
  }
  if (display.utf8) return;
  for (const LineDrawing& l : lineDrawing) {
    const chtype mapped = NCURSES_ACS(l.letter);
    if ((mapped & A_ALTCHARSET) == 0) continue;  // not in the terminal's set: the stand-in stays
    Glyph& g = display.glyphs[l.code];
    g.character = static_cast<wchar_t>(mapped & A_CHARTEXT);
    g.attributes = A_ALTCHARSET | (l.bold ? A_BOLD : A_NORMAL);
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
bool queryTerminalSize() {
  readTerminalSize();
  const int rows = clamped(display.reportedRows, largestRows);
  const int columns = clamped(display.reportedWidth, largestColumns);
  bool ok = true;
  if (rows != LINES || columns != COLS) ok = resize_term(rows, columns) == OK;
  display.rows = LINES;
  display.width = COLS;
  return ok;
}

bool tooLarge() {
  return display.reportedRows > display.rows || display.reportedWidth > display.width;
}
int neededWidth() {
  return display.frame.columns < neededColumns ? display.frame.columns : neededColumns;
}
// A terminal of 24 rows shows rows 2 to 25 of the screen: row 1 holds only the title word,
// which goes into the terminal's title instead.
bool shortScreen() { return display.rows == screenRows - 1 && display.width >= neededWidth(); }
bool fits() {
  return !tooLarge() && display.width >= neededWidth() &&
         (display.rows >= screenRows || shortScreen());
}
int firstRow() { return shortScreen() ? 2 : 1; }
int top() { return shortScreen() ? -1 : (display.rows - screenRows) / 2; }
int left() {
  return display.width > display.frame.columns ? (display.width - display.frame.columns) / 2 : 0;
}

// The terminal types that take xterm's title sequences (and its title stack).
bool xtermTitles() {
  const char* name = termname();
  if (name == nullptr) return false;
  for (const char* prefix : {"xterm", "rxvt", "alacritty", "kitty", "foot", "st-", "vte", "gnome",
                             "konsole", "putty", "mlterm", "tmux", "screen"})
    if (strncmp(name, prefix, strlen(prefix)) == 0) return true;
  return false;
}

// The game's name in the terminal's title: in xterm's form where the terminal takes it (the
// title it had pushed on xterm's title stack, to come back), else through the description's
// status line where it has one.
void showTitle() {
  if (display.titleShown) return;
  const char* toStatus = tigetstr("tsl");
  const char* fromStatus = tigetstr("fsl");
  const bool statusLine = tigetflag("hs") > 0 && toStatus != nullptr &&
                          toStatus != reinterpret_cast<char*>(-1) && fromStatus != nullptr &&
                          fromStatus != reinterpret_cast<char*>(-1);
  if (xtermTitles()) {
    putp("\x1b[22;2t");
    putp("\x1b]2;ZELTRAN\x07");
  } else if (statusLine) {
    putp(tiparm(toStatus, 0));
    putp("ZELTRAN");
    putp(fromStatus);
  } else {
    return;
  }
  std::fflush(stdout);  // putp writes through stdio, beside the library's own buffer
  display.titleShown = true;
}

void restoreTitle() {
  if (!display.titleShown) return;
  if (xtermTitles()) putp("\x1b[23;2t");
  std::fflush(stdout);
  display.titleShown = false;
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
  attr_t attributes = display.attributes[fg] | glyph.attributes;
  if ((cell.attribute & 0x80) && !display.blinkOn) {
    text[0] = L' ';
    attributes = display.attributes[fg];
  }
  cchar_t cc;
  setcchar(&cc, text, attributes, display.pairs[fg], nullptr);
  mvwadd_wch(stdscr, top() + row - 1, left() + column - 1, &cc);
}

void drawBlinkingCells() {
  for (int r = firstRow(); r <= screenRows; ++r)
    for (int c = 1; c <= display.frame.columns; ++c)
      if (display.frame.cells[r][c].attribute & 0x80) drawCell(r, c);
}

// The size notice: the size needed and the size now, both always whole. The longest wording
// that fits the terminal, broken over lines where it must.
void drawNotice() {
  std::string need = std::to_string(neededColumns) + "x" + std::to_string(screenRows);
  if (tooLarge())
    need += " to " + std::to_string(largestColumns) + "x" + std::to_string(largestRows);
  const std::string now =
      tooLarge()
          ? std::to_string(display.reportedWidth) + "x" + std::to_string(display.reportedRows)
          : std::to_string(display.width) + "x" + std::to_string(display.rows);
  // clang-format off
  const std::vector<std::vector<std::string>> wordings = {
      {"ZELTRAN needs " + need + " - now " + now},
      {"ZELTRAN needs " + need, "now " + now},
      {"ZELTRAN", "needs " + need, "now " + now},
      {need + " needed, " + now + " now"},
      {need + " needed", now + " now"},
      {"need " + need, "now " + now},
      {need, now},
      {need},
  };
  // clang-format on
  for (const auto& lines : wordings) {
    if (static_cast<int>(lines.size()) > display.rows) continue;
    bool narrow = true;
    for (const std::string& line : lines)
      narrow = narrow && static_cast<int>(line.size()) <= display.width;
    if (!narrow) continue;
    const int first = (display.rows - static_cast<int>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int length = static_cast<int>(lines[i].size());
      mvwaddnstr(stdscr, first + static_cast<int>(i), (display.width - length) / 2,
                 lines[i].c_str(), length);
    }
    return;
  }
}

void placeCursor() {
  const bool show = fits() && display.frame.cursorVisible;
  if (show != display.cursorShown) {
    curs_set(show ? 1 : 0);
    display.cursorShown = show;
  }
  leaveok(stdscr, show ? FALSE : TRUE);
  if (show && display.frame.cursorRow >= firstRow()) {
    const int column = display.frame.cursorColumn > display.frame.columns
                           ? display.frame.columns
                           : display.frame.cursorColumn;
    wmove(stdscr, top() + display.frame.cursorRow - 1, left() + column - 1);
  }
}

void drawWhole() {
  werase(stdscr);
  if (shortScreen()) showTitle();
  if (fits()) {
    for (int r = firstRow(); r <= screenRows; ++r)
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
  display.utf8 = probeUtf8(display.typedAhead);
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
  fillGlyphs();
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
  // A size notice is not left behind on a terminal without an alternate screen.
  if (display.frame.valid && !fits()) {
    werase(stdscr);
    wrefresh(stdscr);
  }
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

  const bool phase = phaseAt(now);
  const bool phaseChanged = phase != display.blinkOn;
  display.blinkOn = phase;
  if (whole) {
    drawWhole();
  } else if (fits()) {
    for (int r = firstRow(); r <= screenRows; ++r) {
      const int from = changed.from[static_cast<std::size_t>(r)];
      if (from == 0) continue;
      const int to = changed.to[static_cast<std::size_t>(r)];
      for (int c = from; c <= to; ++c) drawCell(r, c);
    }
    if (phaseChanged) drawBlinkingCells();
    placeCursor();
  }
  wrefresh(stdscr);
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
