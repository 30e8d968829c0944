#pragma once
// Why no window could be opened, found out after the video drivers that show a window to a
// person (X11, Wayland) have all failed: no display named, no server answering, a server that
// refused the connection, no Wayland compositor. One line that says what to do. And what the
// display offers the window once it is open.
#include <SDL.h>

#include <string>

namespace windowhost {

// Why no window could be opened, as one line: no display named, none answering there, or one
// that answers and refused the connection.
std::string noWindowReason();

// Whether a display server answers where DISPLAY or WAYLAND_DISPLAY points: a failed start
// is then worth another try (a server too busy to take the connection at once).
bool displayAnswers();

// Whether the window is on an X server with no window manager, which would leave a request
// for full screen unanswered.
bool bareX(SDL_Window* window);

// The window's connection to the X server as a file descriptor, readable when the server has
// sent something; -1 on another display system.
int xConnection(SDL_Window* window);

// On X11, a lost connection to the display, or the window destroyed by another client, ends
// the program with one line after "name: " and by SIGHUP, as a hang-up of a terminal does,
// instead of Xlib's own messages.
void watchX(SDL_Window* window, const char* name);

}  // namespace windowhost
