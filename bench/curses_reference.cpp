// The reference for the terminal's start-up: a plain curses program that draws one screen and
// waits for a key. terminal_bench times it from its start to that screen beside the game.
#include <curses.h>

int main() {
  initscr();
  cbreak();
  noecho();
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  attron(COLOR_PAIR(1));
  mvaddstr(0, 0, "CURSES REFERENCE READY");
  attroff(COLOR_PAIR(1));
  refresh();
  getch();
  endwin();
  return 0;
}
