#include "host/keys/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "host/screen/cp437.h"

// The decoder holds the bytes of an unfinished sequence and, after every byte, parses them
// again from the start. A parse step either asks for more bytes, or takes some bytes from the
// front together with the key they make (if any); the bytes behind them are parsed afresh. So
// a byte that cannot continue a sequence ends it and is then decoded on its own: nothing is
// left behind and the next key comes out right. Control strings can be long: once one has
// begun, its bytes are counted and dropped one by one instead of being held.

namespace {

constexpr std::uint8_t esc = 27;
constexpr PcKey nothingKey{};  // a key went down that gives nothing
constexpr PcKey escKey{esc};

// Modifier bits as terminals count them: xterm's modifier parameter is 1 + these bits.
constexpr int shiftMod = 1;
constexpr int altMod = 2;
constexpr int ctrlMod = 4;

// The keys that give no character.
// clang-format off
enum Key : std::uint8_t {
  None, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete, BackTab,
};
// clang-format on

// Their PC scan codes, indexed by Key. With several modifiers Alt wins over Ctrl over Shift.
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};
// clang-format off
constexpr ScanCodes scanCodes[] = {
    {0, 0, 0, 0},
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112},   {68, 93, 103, 113},   {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152},   {80, 80, 145, 160},   {75, 75, 115, 155},   {77, 77, 116, 157},
    {71, 71, 119, 151},   {79, 79, 117, 159},   {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},   {15, 15, 15, 15},
};
// clang-format on

PcKey pcKey(Key key, int mods) {
  if (key == None) return nothingKey;
  const ScanCodes& s = scanCodes[key];
  const std::uint8_t scan = (mods & altMod)     ? s.alt
                            : (mods & ctrlMod)  ? s.ctrl
                            : (mods & shiftMod) ? s.shift
                                                : s.plain;
  return PcKey{0, scan, static_cast<std::uint8_t>(key <= F12 ? key : 0)};
}

PcKey ext(std::uint8_t scan) { return PcKey{0, scan}; }

// xterm's modifier parameter; Meta (8) counts as Alt, higher bits are ignored.
int modsFromParameter(int m) {
  if (m < 2) return 0;
  const int bits = m - 1;
  return (bits & 7) | ((bits & 8) ? altMod : 0);
}

// The key of the US layout that types an ASCII character (with or without Shift), by the
// two-character code the PC gives for it with Alt held: the letters and the keys of the
// middle rows give their scan code, the digit row its own codes from 120.
PcKey altKey(std::uint8_t c) {
  struct Row {
    std::string_view plain, shifted;
    std::uint8_t firstScan;
  };
  // clang-format off
  constexpr Row rows[] = {
      {"1234567890-=", "!@#$%^&*()_+", 120},
      {"qwertyuiop[]", "QWERTYUIOP{}", 16},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
  };
  // clang-format on
  for (const Row& r : rows) {
    std::size_t at = r.plain.find(static_cast<char>(c));
    if (at == std::string_view::npos) at = r.shifted.find(static_cast<char>(c));
    if (at != std::string_view::npos) return ext(static_cast<std::uint8_t>(r.firstScan + at));
  }
  switch (c) {
    case ' ':
    case 0: return PcKey{' '};  // Alt+Space and Ctrl+Alt+Space: the PC gives Space
    case '\r': return ext(28);  // Alt+Enter
    case 8:
    case 127: return ext(14);   // Alt+Backspace
    case esc: return ext(1);    // Alt+Esc
    case '\t': return ext(15);  // ESC Tab: the Linux console's Shift+Tab (Alt+Tab alike)
    case 28: return ext(43);    // Ctrl+Alt+backslash
    case 29: return ext(27);    // Ctrl+Alt+]
    case 30: return ext(125);   // Ctrl+Alt+6
    case 31: return ext(130);   // Ctrl+Alt+-
    default: break;
  }
  if (c >= 1 && c <= 26) return altKey(static_cast<std::uint8_t>(c - 1 + 'a'));  // Ctrl+Alt+letter
  return unknownCharacterKey;
}

// A key pressed with Alt, from the one byte that followed ESC (or that came with the eighth
// bit set). Ctrl+C stays Ctrl+C whatever else is held: it must always get through.
PcKey altByte(std::uint8_t c) { return c == 3 ? PcKey{3} : altKey(c); }

// A character key reported by its code point with modifiers (xterm's CSI 27;m;c~, the
// CSI c;m u of kitty's protocol): what the PC gives for that key and those modifiers.
PcKey characterKey(int c, int mods) {
  if (c <= 0 || c > 0x10FFFF) return nothingKey;
  if (c >= 0xE000 && c <= 0xF8FF) return nothingKey;  // kitty's keys without a character
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (mods & altMod) {
    if (c == '\t') return ext(165);
    return c < 128 ? altByte(static_cast<std::uint8_t>(c)) : unknownCharacterKey;
  }
  if (mods & ctrlMod) {
    if (letter) return PcKey{static_cast<std::uint8_t>(c & 0x1F)};
    switch (c) {
      case ' ': return PcKey{' '};  // Ctrl+Space: the PC gives Space
      case '@':
      case '2': return ext(3);
      case '[':
      case esc: return PcKey{esc};
      case '\\': return PcKey{28};
      case ']': return PcKey{29};
      case '^':
      case '6': return PcKey{30};
      case '_':
      case '-': return PcKey{31};
      case '\r': return PcKey{10};
      case 8:
      case 127: return PcKey{127};
      case '\t': return ext(148);
      default: return nothingKey;
    }
  }
  if (c == '\t' && (mods & shiftMod)) return ext(15);
  if ((mods & shiftMod) && c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c == 127) return PcKey{8};
  if (c < 128) return PcKey{static_cast<std::uint8_t>(c)};
  const std::uint8_t code = cp437FromUnicode(static_cast<char32_t>(c));
  return code != 0 ? PcKey{code} : unknownCharacterKey;
}

// CSI n ~ and its relatives, by n.
struct NumberedKey {
  int number;
  Key key;
  int mods = 0;
};
// clang-format off
constexpr NumberedKey numberedKeys[] = {
    {1, Home}, {2, Insert}, {3, Delete}, {4, End}, {5, PageUp}, {6, PageDown}, {7, Home}, {8, End},
    {11, F1}, {12, F2}, {13, F3}, {14, F4}, {15, F5},
    {17, F6}, {18, F7}, {19, F8}, {20, F9}, {21, F10}, {23, F11}, {24, F12},
    // rxvt and the Linux console send Shift+F1..F10 as the ten keys from 23 up; 23 and 24
    // are read as F11 and F12, which is what every other terminal means by them.
    {25, F3, shiftMod}, {26, F4, shiftMod}, {28, F5, shiftMod}, {29, F6, shiftMod},
    {31, F7, shiftMod}, {32, F8, shiftMod}, {33, F9, shiftMod}, {34, F10, shiftMod},
};
// clang-format on

// CSI or SS3 with a final letter.
struct LetterKey {
  char final;
  Key key;
};
// clang-format off
constexpr LetterKey letterKeys[] = {
    {'A', Up}, {'B', Down}, {'C', Right}, {'D', Left}, {'H', Home}, {'F', End},
    {'P', F1}, {'Q', F2},   {'R', F3},    {'S', F4},   {'Z', BackTab},
};
// clang-format on

// The numeric keypad in application mode sends SS3 and these finals for these characters.
constexpr std::string_view keypadFinals = "pqrstuvwxyMjklmnoX";
constexpr std::string_view keypadChars = "0123456789\r*+,-./=";

// Parameters "a;b;c" (each may be empty, at most three); a part after a colon (kitty's
// alternate keys and event types) is skipped. private marks a leading < = > or ?, which only
// terminal reports carry.
struct Parameters {
  bool ok = true;
  bool isPrivate = false;
  int count = 0;
  int value[3] = {};
  int last() const { return count == 0 ? 1 : value[count - 1]; }
};

Parameters readParameters(const std::uint8_t* p, int length) {
  Parameters r;
  int i = 0;
  if (length > 0 && p[0] >= 0x3C && p[0] <= 0x3F) {
    r.isPrivate = true;
    i = 1;
  }
  if (i < length) r.count = 1;
  bool sub = false;
  for (; i < length && r.ok; ++i) {
    if (p[i] == ';') {
      sub = false;
      if (r.count == 3)
        r.ok = false;
      else
        ++r.count;
    } else if (p[i] == ':') {
      sub = true;
    } else if (p[i] >= '0' && p[i] <= '9') {
      int& v = r.value[r.count - 1];
      if (!sub && v < 10000000) v = v * 10 + (p[i] - '0');
    } else {
      r.ok = false;
    }
  }
  return r;
}

// CSI n ~ and CSI n ; m ~; rxvt marks Shift, Ctrl and Ctrl+Shift by the finals $, ^ and @.
PcKey numberedKey(const Parameters& p, std::uint8_t final, int mods) {
  if (final == '~' && p.count == 3 && p.value[0] == 27)  // xterm's modifyOtherKeys
    return characterKey(p.value[2], mods | modsFromParameter(p.value[1]));
  if (p.count == 0 || p.count == 3 || (final != '~' && p.count != 1)) return nothingKey;
  if (final == '~' && p.count == 2) mods |= modsFromParameter(p.value[1]);
  if (final == '$') mods |= shiftMod;
  if (final == '^') mods |= ctrlMod;
  if (final == '@') mods |= ctrlMod | shiftMod;
  for (const NumberedKey& k : numberedKeys)
    if (k.number == p.value[0]) return pcKey(k.key, mods | k.mods);
  return nothingKey;
}

// A final letter; the last parameter, if any, is the modifier (CSI 1;5A, ESC O 2P).
PcKey letterKey(std::uint8_t final, const Parameters& p, bool ss3, int mods) {
  if (p.count > 2) return nothingKey;
  if (ss3) {
    const std::size_t at = keypadFinals.find(static_cast<char>(final));
    if (at != std::string_view::npos) return PcKey{static_cast<std::uint8_t>(keypadChars[at])};
  }
  mods |= modsFromParameter(p.last());
  if (final >= 'a' && final <= 'd') {  // rxvt: Shift+arrows after CSI, Ctrl+arrows after SS3
    mods |= ss3 ? ctrlMod : shiftMod;
    final = static_cast<std::uint8_t>(final - 'a' + 'A');
  }
  for (const LetterKey& k : letterKeys)
    if (k.final == final) return pcKey(k.key, mods);
  return nothingKey;
}

struct Step {
  int used = 0;        // bytes taken from the front; 0 while the sequence needs more
  bool keyed = false;  // they make a key (else they are dropped: a report, or broken)
  PcKey key{};
  std::uint8_t string = 0;  // they begin a control string with this introducer
  int paste = 0;            // they are the mark of a paste's beginning (1) or end (-1)
};

Step keyStep(int used, PcKey key) { return Step{used, true, key}; }
Step dropStep(int used) { return Step{used}; }
constexpr Step needMore{};

// A sequence still open: wait for more, or drop it once the escape delay has run out.
Step unfinished(int n, bool timedOut) { return timedOut ? dropStep(n) : needMore; }

bool isParameter(std::uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(std::uint8_t c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// ESC [ [ A..E: the Linux console's F1..F5.
Step parseLinuxFunctionKey(const std::uint8_t* s, int n, bool timedOut, int mods) {
  if (n == 3) return unfinished(n, timedOut);
  if (s[3] >= 'A' && s[3] <= 'E')
    return keyStep(4, pcKey(static_cast<Key>(F1 + (s[3] - 'A')), mods));
  return isFinal(s[3]) ? keyStep(4, nothingKey) : dropStep(3);
}

// ESC [ M and three raw bytes (button, column, row, each from 0x20 up): an X10 mouse report.
Step parseMouseReport(const std::uint8_t* s, int n, bool timedOut) {
  for (int i = 3; i < n; ++i)
    if (s[i] < 0x20) return dropStep(i);
  return n == 6 ? dropStep(6) : unfinished(n, timedOut);
}

// What a complete CSI sequence is: a key, or a report that the terminal sent of itself or in
// reply to a query.
Step completeCsi(const std::uint8_t* s, int i, std::uint8_t final, int mods) {
  const Parameters p = readParameters(s + 2, i - 2);
  if (!p.ok || p.isPrivate) return dropStep(i + 1);  // device attributes, SGR mouse, modes
  if (p.count == 0 && (final == 'I' || final == 'O')) return dropStep(i + 1);  // focus in, out
  if (final == '~' && p.count == 1 && (p.value[0] == 200 || p.value[0] == 201)) {
    Step mark = dropStep(i + 1);  // the marks around pasted text
    mark.paste = p.value[0] == 200 ? 1 : -1;
    return mark;
  }
  // A cursor position report; on row 1 it cannot be told from xterm's modified F3.
  if (final == 'R' && p.count == 2 && p.value[0] != 1) return dropStep(i + 1);
  if (final == 'n' || final == 't' || final == 'x' || final == 'y')
    return dropStep(i + 1);  // status, window and parameter reports
  if (final == 'u') {        // kitty's keyboard protocol: the key's code point, then modifiers
    if (p.count == 0) return keyStep(i + 1, nothingKey);
    return keyStep(
        i + 1, characterKey(p.value[0], mods | modsFromParameter(p.count >= 2 ? p.value[1] : 1)));
  }
  if (final == '~' || final == '^' || final == '@')
    return keyStep(i + 1, numberedKey(p, final, mods));
  return keyStep(i + 1, letterKey(final, p, false, mods));
}

// ESC [ parameters (0x30-0x3F), intermediates (0x20-0x2F), final (0x40-0x7E).
Step parseCsi(const std::uint8_t* s, int n, bool timedOut, int mods) {
  if (n == 2) return timedOut ? keyStep(2, altKey('[')) : needMore;
  if (s[2] == '[') return parseLinuxFunctionKey(s, n, timedOut, mods);
  if (s[2] == 'M') return parseMouseReport(s, n, timedOut);
  bool intermediates = false;
  for (int i = 2; i < n; ++i) {
    const std::uint8_t c = s[i];
    if (isParameter(c) && !intermediates) continue;
    if (c == '$' && !intermediates) {  // rxvt's CSI n $ ends here
      const Parameters p = readParameters(s + 2, i - 2);
      if (p.ok && !p.isPrivate && p.count == 1) return keyStep(i + 1, numberedKey(p, c, mods));
    }
    if (isIntermediate(c)) {
      intermediates = true;
      continue;
    }
    if (!isFinal(c)) return i == 2 ? keyStep(2, altKey('[')) : dropStep(i);  // cannot be in here
    if (intermediates) return dropStep(i + 1);  // only reports have these
    return completeCsi(s, i, c, mods);
  }
  return unfinished(n, timedOut);
}

// ESC O final, with the modifier parameters some terminals put before it (ESC O 1;2P).
// ESC O alone is what Alt+Shift+O sends: when nothing can follow, it is Alt+O.
Step parseSs3(const std::uint8_t* s, int n, bool timedOut, int mods) {
  if (n == 2) return timedOut ? keyStep(2, altKey('o')) : needMore;
  for (int i = 2; i < n; ++i) {
    const std::uint8_t c = s[i];
    if (isParameter(c)) continue;
    if (isFinal(c)) {
      const Parameters p = readParameters(s + 2, i - 2);
      return keyStep(i + 1, p.ok && !p.isPrivate ? letterKey(c, p, true, mods) : nothingKey);
    }
    return i == 2 ? keyStep(2, altKey('o')) : dropStep(i);
  }
  return unfinished(n, timedOut);
}

Step parseEighthBit(const std::uint8_t* s, int n, bool timedOut);

// The introducers of control strings: OSC ], DCS P, APC _, PM ^, SOS X.
bool isStringIntroducer(std::uint8_t c) {
  return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

Step parseEscape(const std::uint8_t* s, int n, bool timedOut, int mods) {
  if (n == 1) return timedOut ? keyStep(1, escKey) : needMore;
  const std::uint8_t b = s[1];
  if (b == '[') return parseCsi(s, n, timedOut, mods);
  if (b == 'O') return parseSs3(s, n, timedOut, mods);
  if (isStringIntroducer(b)) {
    // A string's first byte comes with its introducer; alone, ESC and the character are Alt
    // and that key.
    if (n == 2) return timedOut ? keyStep(2, altKey(b)) : needMore;
    Step begin = dropStep(2);
    begin.string = b;
    return begin;
  }
  if (b == esc) {
    // ESC before a key's sequence means Alt (rxvt sends Alt+F1 as ESC ESC [ 1 1 ~);
    // otherwise the first ESC is the Esc key, and the second begins what follows: Esc
    // pressed twice within the escape delay is two Esc keys.
    if (n == 2) return timedOut ? keyStep(1, escKey) : needMore;
    if (s[2] == '[' || s[2] == 'O') {
      const Step inner = parseEscape(s + 1, n - 1, timedOut, altMod);
      if (inner.used == 0) return inner;
      Step outer = inner;
      outer.used = inner.used + 1;
      return outer;
    }
    return keyStep(1, escKey);
  }
  if (b >= 0x80) {  // Alt with a character beyond ASCII: a key the PC has no code for
    const Step inner = parseEighthBit(s + 1, n - 1, timedOut);
    if (inner.used == 0) return inner;
    return keyStep(inner.used + 1, inner.key.code != 0 ? unknownCharacterKey : inner.key);
  }
  return keyStep(2, altByte(b));
}

// The length of the UTF-8 character that a lead byte begins, and the range of its second
// byte (which rules out overlong forms and surrogates); 0 for a byte that begins none.
struct Utf8Lead {
  int length;
  std::uint8_t low, high;
};
Utf8Lead utf8Lead(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// A byte from 0x80 up: a character in UTF-8, which becomes its code page 437 code; or, when
// the bytes are no UTF-8, a key with Alt from a terminal that sends Alt as the eighth bit.
Step parseEighthBit(const std::uint8_t* s, int n, bool timedOut) {
  const std::uint8_t b = s[0];
  const Utf8Lead lead = utf8Lead(b);
  const PcKey eighthBit = altByte(static_cast<std::uint8_t>(b & 0x7F));
  if (lead.length == 0) return keyStep(1, eighthBit);
  if (n >= 2 && (s[1] < lead.low || s[1] > lead.high)) return keyStep(1, eighthBit);
  for (int i = 2; i < n; ++i)
    if ((s[i] & 0xC0) != 0x80) return dropStep(i);  // a broken character
  if (n < lead.length) return timedOut ? (n == 1 ? keyStep(1, eighthBit) : dropStep(n)) : needMore;
  char32_t c = b & (0x7F >> lead.length);
  for (int i = 1; i < n; ++i) c = (c << 6) | (s[i] & 0x3F);
  const std::uint8_t code = cp437FromUnicode(c);
  return keyStep(n, code != 0 ? PcKey{code} : unknownCharacterKey);
}

Step parse(const std::uint8_t* s, int n, bool timedOut) {
  const std::uint8_t b = s[0];
  if (b == esc) return parseEscape(s, n, timedOut, 0);
  if (b >= 0x80) return parseEighthBit(s, n, timedOut);
  if (b == 0) return keyStep(1, PcKey{' '});  // Ctrl+Space (Ctrl+@ alike): the PC gives Space
  if (b == 127) return keyStep(1, PcKey{8});
  return keyStep(1, PcKey{b});
}

void endString(KeyDecoder& d) {
  d.string = 0;
  d.stringEscape = false;
}

// A key completed: inside a paste it is a flood key, and past the PC's 15 it is dropped,
// but for Esc (the keyboard lets it past a flood); Ctrl+C ends the paste and always gets
// through.
void emit(KeyDecoder& d, PcKey key, std::vector<PcKey>& out) {
  if (d.pasting && key.code == 3) d.pasting = false;
  if (d.pasting) {
    if (d.pasteKeys >= pcBufferKeys && key.code != esc) return;
    ++d.pasteKeys;
    key.flood = true;
  }
  out.push_back(key);
}

// One byte inside a control string: dropped, up to its end (ST, that is ESC \, or BEL for
// OSC), however long the string. Another control byte breaks the string off and is read as the key it is, as is an
// ESC that starts something else.
void stringByte(KeyDecoder& d, std::uint8_t byte, std::vector<PcKey>& out) {
  if (d.stringEscape) {
    endString(d);
    if (byte == '\\') return;
    decodeByte(d, esc, out);
    decodeByte(d, byte, out);
    return;
  }
  if (byte == esc) {
    d.stringEscape = true;
    return;
  }
  if (byte == 7 && d.string == ']') {
    endString(d);
    return;
  }
  if (byte < 0x20) {
    endString(d);
    decodeByte(d, byte, out);
  }
}

void settle(KeyDecoder& d, std::vector<PcKey>& out, bool timedOut) {
  while (d.heldCount > 0) {
    const Step step = parse(d.held, d.heldCount, timedOut);
    if (step.used == 0) {
      if (d.heldCount == sizeof d.held) {  // too long for any key: drop it, and its tail
        d.heldCount = 0;
        d.discarding = true;
      }
      return;
    }
    if (step.keyed) emit(d, step.key, out);
    if (step.paste != 0) {
      d.pasting = step.paste > 0;
      d.pasteKeys = 0;
    }
    d.heldCount = static_cast<std::uint8_t>(d.heldCount - step.used);
    std::memmove(d.held, d.held + step.used, d.heldCount);
    if (step.string != 0) {
      d.string = step.string;
      std::uint8_t rest[sizeof d.held];
      const int count = d.heldCount;
      std::memcpy(rest, d.held, d.heldCount);
      d.heldCount = 0;
      for (int i = 0; i < count; ++i) decodeByte(d, rest[i], out);
      return;
    }
  }
}

}  // namespace

void decodeByte(KeyDecoder& decoder, std::uint8_t byte, std::vector<PcKey>& out) {
  if (decoder.string != 0) {
    stringByte(decoder, byte, out);
    return;
  }
  if (decoder.discarding) {
    if (isParameter(byte) || isIntermediate(byte)) return;
    decoder.discarding = false;
    if (isFinal(byte)) return;
  }
  decoder.held[decoder.heldCount++] = byte;
  settle(decoder, out, false);
}

bool decoderIncomplete(const KeyDecoder& decoder) {
  return decoder.heldCount != 0 || decoder.discarding || decoder.string != 0 || decoder.pasting;
}

void decodeTimeout(KeyDecoder& decoder, std::vector<PcKey>& out) {
  decoder.discarding = false;
  // An ESC last in a string with nothing after it: the Esc key, pressed in the middle.
  const bool escLast = decoder.string != 0 && decoder.stringEscape;
  endString(decoder);
  if (escLast) decoder.held[decoder.heldCount++] = esc;
  settle(decoder, out, true);
  decoder.pasting = false;
}

std::uint8_t cp437FromUnicode(char32_t c) {
  // The characters a national keyboard types: the upper half of the code page (255 is the
  // no-break space), and the paragraph and section signs among the glyphs of the control codes.
  if (c == 0x00A0) return 255;
  const int code = unicodeToCp437(c);
  return code >= 128 || code == 20 || code == 21 ? static_cast<std::uint8_t>(code) : 0;
}
