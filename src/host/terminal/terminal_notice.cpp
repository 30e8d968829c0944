// The size notice and the title (see terminal_notice.h).
#include "host/terminal/terminal_notice.h"

#include <string.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "host/terminal/terminal_curses.h"

namespace termdisplay {

namespace {

// True from the moment the title bytes are flushed until restoreTitle; it makes both calls
// harmless when repeated.
bool titleShown = false;

// The terminal types that take xterm's title sequences (and its title stack).
bool xtermTitles() {
  const char* name = termname();
  if (name == nullptr) return false;
  // Matching by prefix also accepts variants such as "xterm-256color".
  for (const char* prefix : {"xterm", "rxvt", "alacritty", "kitty", "foot", "st-", "vte", "gnome",
                             "konsole", "putty", "mlterm", "tmux", "screen"})
    if (strncmp(name, prefix, strlen(prefix)) == 0) return true;
  return false;
}

std::string size(int width, int rows) { return std::to_string(width) + "x" + std::to_string(rows); }

}  // namespace

void drawSizeNotice(const NoticeSizes& s) {
  // One dimension over the limit is enough. The notice then gives the reported size, since the
  // library's own may be smaller than the real window, and adds the upper limit to the size
  // needed.
  const bool tooLarge = s.reportedRows > s.rows || s.reportedWidth > s.width;
  std::string need = size(s.neededWidth, s.neededRows);
  if (tooLarge) need += " to " + size(s.largestWidth, s.largestRows);
  const std::string now = tooLarge ? size(s.reportedWidth, s.reportedRows) : size(s.width, s.rows);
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
  // What to do about it, on a line of its own where there is room.
  const bool shortRows = s.rows < s.fewestRows, narrow = s.width < s.neededWidth;
  // Height is measured against fewestRows, not neededRows, because the screen can be shown with
  // some rows left out. A terminal between the two that is too narrow is therefore asked only for
  // width.
  const std::string hint = tooLarge              ? "make the window smaller or the font larger"
                           : shortRows && narrow ? "make the window larger or the font smaller"
                           : shortRows           ? "make the window taller or the font smaller"
                                                 : "make the window wider or the font smaller";
  // Every wording is tried with the hint before any is tried without it, so a terse wording with
  // the hint wins over a fuller one lacking it. If even the bare size does not fit, nothing is
  // drawn.
  for (const bool withHint : {true, false})
    for (auto lines : wordings) {
      // The loop variable is a copy, so the hint does not pile up in the wordings.
      if (withHint) lines.push_back(hint);
      if (static_cast<int>(lines.size()) > s.rows) continue;
      bool fits = true;
      for (const std::string& line : lines) fits = fits && static_cast<int>(line.size()) <= s.width;
      if (!fits) continue;
      // The checks above keep both offsets from going negative. Three lines in 10 rows start at
      // row 3, counted from 0.
      const int first = (s.rows - static_cast<int>(lines.size())) / 2;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const int length = static_cast<int>(lines[i].size());
        mvwaddnstr(stdscr, first + static_cast<int>(i), (s.width - length) / 2, lines[i].c_str(),
                   length);
      }
      return;
    }
}

void showTitle() {
  if (titleShown) return;
  // tigetstr gives null for an absent capability and -1 for a name that is not a string
  // capability, so both are ruled out before use.
  const char* toStatus = tigetstr("tsl");
  const char* fromStatus = tigetstr("fsl");
  const bool statusLine = tigetflag("hs") > 0 && toStatus != nullptr &&
                          toStatus != reinterpret_cast<char*>(-1) && fromStatus != nullptr &&
                          fromStatus != reinterpret_cast<char*>(-1);
  if (xtermTitles()) {
    // The old title is pushed before the new one is set; in the other order the game's name would
    // be what comes back.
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
  titleShown = true;
}

std::string titleRestoreBytes() { return titleShown && xtermTitles() ? "\x1b[23;2t" : ""; }

void restoreTitle() {
  if (!titleShown) return;
  // The bytes are empty once titleShown is false, so the flag is cleared only after they are sent.
  if (xtermTitles()) putp(titleRestoreBytes().c_str());
  std::fflush(stdout);
  titleShown = false;
}

}  // namespace termdisplay
