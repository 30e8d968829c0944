#pragma once
// Opening and closing the real host: the terminal, the audio device, the signal handlers.
#include <string>

namespace realhost {

// Takes over the terminal (standard input and output must be one). On failure returns false
// with a one-line reason, leaving the terminal as it was.
bool open(std::string& error);

// Gives the terminal back as it was found and closes the audio device.
void close();

}  // namespace realhost
