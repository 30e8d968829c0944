#include "host/window/window_keys.h"

#include "host/keys/pc_keys.h"

namespace {

// The first character of UTF-8 text; 0 for none.
char32_t firstCharacter(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (p[0] < 0x80) return p[0];
  const int extra = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : p[0] >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0;
  char32_t c = p[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  return c;
}

// What the player's keyboard layout types with a key of the typing area, as a PC with its
// national keyboard driver does: the text SDL reports right after the key (Shift and the
// layout's levels applied), or, with Ctrl or Alt, which type no text, the layout's character
// for the key alone. 0 for the other keys: they go by their place.
char32_t layoutCharacter(const SDL_KeyboardEvent& e, const pckeys::Modifiers& m) {
  const auto usage = static_cast<int>(e.keysym.scancode);
  const bool typing = (usage >= 4 && usage <= 39) || (usage >= 44 && usage <= 56) || usage == 100;
  if (!typing) return 0;
  if (!m.ctrl && !m.alt) {
    SDL_PumpEvents();
    SDL_Event text;
    if (SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
      return firstCharacter(text.text.text);
  }
  const SDL_Keycode k = SDL_GetKeyFromScancode(e.keysym.scancode);
  return k > 0 && k < 0x110000 && k != SDLK_SPACE ? static_cast<char32_t>(k) : 0;
}

}  // namespace

namespace windowhost {

PcKey pcKeyOf(const SDL_KeyboardEvent& e) {
  const Uint16 mod = e.keysym.mod;
  pckeys::Modifiers m;
  m.shift = mod & KMOD_SHIFT;
  m.ctrl = mod & KMOD_CTRL;
  m.alt = mod & KMOD_ALT;
  m.capsLock = mod & KMOD_CAPS;
  m.numLock = mod & KMOD_NUM;
  return pckeys::pcKeyFor(static_cast<std::uint16_t>(e.keysym.scancode), m, layoutCharacter(e, m));
}

}  // namespace windowhost
