#pragma once
// The window's keys: an SDL key going down as the PC key it is (keys/pc_keys.h), printable
// keys by the player's keyboard layout, the others by their place.
#include <SDL.h>

#include "host/keys/pc_key.h"

namespace windowhost {

// Takes the text SDL reports with the key from its queue.
PcKey pcKeyOf(const SDL_KeyboardEvent& e);

}  // namespace windowhost
