#pragma once
// The terminal library as the display's files include it: ncursesw's wide-character calls
// as functions (no macros) and the terminal description's capabilities, without term.h's
// macros named `columns` and `lines`, which are words of our own.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#undef columns
#undef lines
