#pragma once
// Turns the bytes that a terminal sends for key presses into keys of the PC keyboard model.
// Pure: no I/O, no clock. The caller owns the escape delay: when decoderIncomplete() stays
// true for that long with no further byte, it calls decodeTimeout().
//
// Every complete key comes out once, as the PC reports it; a key that the PC has no code for
// comes out as a key that gives nothing (code 0, scan 0), so that it still counts as a key
// going down. Terminal reports that are not keys (focus, mouse, pasting marks, replies to
// queries, control strings of any length) come out as nothing at all.
//
// Text that the terminal marks as pasted (CSI 200~ ... CSI 201~) is what the PC made of that
// many keys typed at once: its keys come out marked as a flood, and only the first 15 of one
// paste come out at all (the PC's buffer held 15 and refused the rest), and any Esc in it.
// Ctrl+C ends a paste and always comes out.
#include <cstdint>
#include <vector>

#include "host/keys/pc_key.h"

struct KeyDecoder {
  std::uint8_t held[32] = {};  // bytes of a sequence not yet complete
  std::uint8_t heldCount = 0;
  bool discarding = false;      // swallowing the rest of a control sequence too long to hold
  std::uint8_t string = 0;      // inside a control string (OSC, DCS, APC, PM, SOS): its introducer
  bool stringEscape = false;    // an ESC inside the string, which a backslash makes its end
  bool pasting = false;         // between the marks of pasted text
  std::uint32_t pasteKeys = 0;  // keys of the paste so far
};

// A character that code page 437 lacks, or Alt with one: a two-character key with a scan code
// that no PC key has, which the game refuses like every key it cannot use.
inline constexpr PcKey unknownCharacterKey{0, 255};

// Feeds one byte; appends the keys it completes (none, one or several) to out.
void decodeByte(KeyDecoder& decoder, std::uint8_t byte, std::vector<PcKey>& out);

// True while bytes are held back waiting for the rest of a sequence.
bool decoderIncomplete(const KeyDecoder& decoder);

// The escape delay ran out with no further byte: held bytes become the key they name so far
// (ESC alone is Esc, ESC [ alone is Alt+[); an unfinished sequence or string is dropped, and a
// paste whose end mark never came is over.
void decodeTimeout(KeyDecoder& decoder, std::vector<PcKey>& out);

// The code page 437 code of a Unicode character, or 0 when it has none.
std::uint8_t cp437FromUnicode(char32_t c);
