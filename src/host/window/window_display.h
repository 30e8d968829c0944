#pragma once
// Why no window could be opened, found out after the video drivers that show a window to a
// person (X11, Wayland) have all failed: no display named, no server answering, a server that
// refused the connection, no Wayland compositor. One line that says what to do.
#include <string>

namespace windowhost {

std::string noWindowReason();

}  // namespace windowhost
