#pragma once
// The browser host's side of the page's start and end.

namespace webhost {

// The page has handed over the PC font.
bool fontReady();

// Tells the page that the game has ended, with its status and its one-line message (or none).
void ended(int status, const char* message);

}  // namespace webhost
