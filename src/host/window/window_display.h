#pragma once
// Why no window could be opened, found out after the video drivers that show a window to a
// person (X11, Wayland) have all failed: no display named, no server answering, a server that
// refused the connection, no Wayland compositor. One line that says what to do. And what the
// display offers the window once it is open.
#include <SDL.h>

#include <string>

namespace windowhost {

std::string noWindowReason();

// Whether the window is on an X server with no window manager, which would leave a request
// for full screen unanswered.
bool bareX(SDL_Window* window);

}  // namespace windowhost
