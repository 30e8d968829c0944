// The glyphs of code page 437 on a terminal (see terminal_glyphs.h).
#include "host/terminal/terminal_glyphs.h"

#include <wchar.h>

#include "host/screen/cp437.h"

namespace termdisplay {

namespace {

// A stand-in for a glyph that the terminal cannot show in one cell.
wchar_t asciiStandIn(std::uint8_t code) {
  switch (code) {
    case 15: return L'*';
    case 196:
    case 205: return L'-';
    case 179:
    case 186: return L'|';
    case 219:
    case 176:
    case 177:
    case 178:
    case 220:
    case 221:
    case 222:
    case 223: return L'#';
    case 249:
    case 250:
    case 7: return L'.';
    case 0:
    case 255: return L' ';
    default: break;
  }
  if (code >= 180 && code <= 218) return L'+';
  return L'?';
}

// The lamps: the lit one must stand out from the unlit one in common terminal fonts. Code 249
// is drawn as the small middle dot (code 250's glyph): U+2219 is a large dot in DejaVu Sans
// Mono and Noto Mono, as heavy as their sun.
constexpr wchar_t unlitLamp = 0x00B7;
// And code 15 as the black sun with rays: the outline sun (U+263C) is thin in anti-aliased
// fonts, fainter than a rung's line where the terminal draws box lines itself (kitty).
constexpr wchar_t litLamp = 0x2739;

// The line-drawing characters (by their letter in the terminal's alternate set) that stand for
// code page 437 codes on an 8-bit terminal; the lit lamp is the diamond, in bold.
struct LineDrawing {
  std::uint8_t code;
  char letter;
  bool bold;
};
// clang-format off
constexpr LineDrawing lineDrawing[] = {
    {15, '`', true},  {196, 'q', false}, {219, '0', false}, {249, '~', false}, {250, '~', false},
    {179, 'x', false}, {218, 'l', false}, {191, 'k', false}, {192, 'm', false}, {217, 'j', false},
    {197, 'n', false}, {195, 't', false}, {180, 'u', false}, {193, 'v', false}, {194, 'w', false},
    {176, 'a', false}, {177, 'a', false}, {178, 'a', false}, {248, 'f', false}, {241, 'g', false},
    {243, 'y', false}, {242, 'z', false}, {227, '{', false}, {156, '}', false},
};
// clang-format on

}  // namespace

void fillGlyphs(bool utf8, GlyphTable& glyphs) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const wchar_t u = static_cast<wchar_t>(cp437ToUnicode(c));
    Glyph& g = glyphs[code];
    g.attributes = A_NORMAL;
    if (u < 128) {
      g.character = u;
    } else if (u == 0x00A0) {
      g.character = L' ';
    } else if (utf8 && wcwidth(u) == 1) {
      g.character = code == 249 ? unlitLamp : code == 15 && wcwidth(litLamp) == 1 ? litLamp : u;
    } else {
      g.character = asciiStandIn(c);
    }
    if (code == 15) g.attributes = A_BOLD;  // the lit lamp, as heavy as the font can make it
  }
  if (utf8) return;
  for (const LineDrawing& l : lineDrawing) {
    const chtype mapped = NCURSES_ACS(l.letter);
    if ((mapped & A_ALTCHARSET) == 0) continue;  // not in the terminal's set: the stand-in stays
    Glyph& g = glyphs[l.code];
    g.character = static_cast<wchar_t>(mapped & A_CHARTEXT);
    g.attributes = A_ALTCHARSET | (l.bold ? A_BOLD : A_NORMAL);
  }
}

}  // namespace termdisplay
