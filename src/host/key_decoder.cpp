#include "host/key_decoder.h"

#include <cstring>
#include <string_view>

// The decoder holds the bytes of an unfinished sequence and, after every byte, parses them
// again from the start. A parse step either asks for more bytes, or takes some bytes from the
// front together with the key they make (if any); the bytes behind them are parsed afresh. So
// a byte that cannot continue a sequence ends it and is then decoded on its own: nothing is
// left behind and the next key comes out right.

namespace {

constexpr std::uint8_t esc = 27;
constexpr PcKey noKey{};
constexpr PcKey escKey{esc};

// Modifier bits as terminals count them: xterm's modifier parameter is 1 + these bits.
constexpr int shiftMod = 1;
constexpr int altMod = 2;
constexpr int ctrlMod = 4;

// The keys that give no character.
enum Key : std::uint8_t {
  None, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete, BackTab,
};

// Their PC scan codes, indexed by Key. With several modifiers Alt wins over Ctrl over Shift.
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr ScanCodes scanCodes[] = {
    {0, 0, 0, 0},
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112},   {68, 93, 103, 113},   {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152},   {80, 80, 145, 160},   {75, 75, 115, 155},   {77, 77, 116, 157},
    {71, 71, 119, 151},   {79, 79, 117, 159},   {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},   {15, 15, 15, 15},
};

PcKey pcKey(Key key, int mods) {
  if (key == None) return noKey;
  const ScanCodes& s = scanCodes[key];
  const std::uint8_t scan = (mods & altMod)    ? s.alt
                            : (mods & ctrlMod) ? s.ctrl
                            : (mods & shiftMod) ? s.shift
                                                : s.plain;
  return PcKey{0, scan, static_cast<std::uint8_t>(key <= F12 ? key : 0)};
}

// xterm's modifier parameter; Meta (8) counts as Alt, higher bits are ignored.
int modsFromParameter(int m) {
  if (m < 2) return 0;
  const int bits = m - 1;
  return (bits & 7) | ((bits & 8) ? altMod : 0);
}

// Alt+letter and Alt+digit: ESC and the character, as the scan code of its key.
PcKey altKey(std::uint8_t c) {
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890"};
  constexpr std::uint8_t firstScan[] = {16, 30, 44, 120};
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
  for (int r = 0; r < 4; ++r) {
    const std::size_t at = rows[r].find(static_cast<char>(c));
    if (at != std::string_view::npos) return PcKey{0, static_cast<std::uint8_t>(firstScan[r] + at), 0};
  }
  return noKey;
}

// CSI n ~ and its relatives, by n.
struct NumberedKey {
  int number;
  Key key;
  int mods = 0;
};
constexpr NumberedKey numberedKeys[] = {
    {1, Home}, {2, Insert}, {3, Delete}, {4, End}, {5, PageUp}, {6, PageDown}, {7, Home}, {8, End},
    {11, F1}, {12, F2}, {13, F3}, {14, F4}, {15, F5},
    {17, F6}, {18, F7}, {19, F8}, {20, F9}, {21, F10}, {23, F11}, {24, F12},
    // rxvt and the Linux console send Shift+F1..F10 as the ten keys from 23 up; 23 and 24
    // are read as F11 and F12, which is what every other terminal means by them.
    {25, F3, shiftMod}, {26, F4, shiftMod}, {28, F5, shiftMod}, {29, F6, shiftMod},
    {31, F7, shiftMod}, {32, F8, shiftMod}, {33, F9, shiftMod}, {34, F10, shiftMod},
};

// CSI or SS3 with a final letter.
struct LetterKey {
  char final;
  Key key;
};
constexpr LetterKey letterKeys[] = {
    {'A', Up}, {'B', Down}, {'C', Right}, {'D', Left}, {'H', Home}, {'F', End},
    {'P', F1}, {'Q', F2},   {'R', F3},    {'S', F4},   {'Z', BackTab},
};

// The numeric keypad in application mode sends SS3 and these finals for these characters.
constexpr std::string_view keypadFinals = "pqrstuvwxyMjklmnoX";
constexpr std::string_view keypadChars = "0123456789\r*+,-./=";

// Parameters of the form "a" or "a;b" (either part may be empty); anything else is not ok.
struct Parameters {
  bool ok = true;
  int count = 0;
  int value[2] = {};
  int last() const { return count == 0 ? 1 : value[count - 1]; }
};

Parameters readParameters(const std::uint8_t* p, int length) {
  Parameters r;
  if (length > 0) r.count = 1;
  for (int i = 0; i < length && r.ok; ++i) {
    if (p[i] == ';' && r.count == 1) {
      r.count = 2;
    } else if (p[i] >= '0' && p[i] <= '9') {
      int& v = r.value[r.count - 1];
      if (v < 1000) v = v * 10 + (p[i] - '0');
    } else {
      r.ok = false;
    }
  }
  return r;
}

// CSI n ~ and CSI n ; m ~; rxvt marks Shift, Ctrl and Ctrl+Shift by the finals $, ^ and @.
PcKey numberedKey(const Parameters& p, std::uint8_t final, int mods) {
  if (!p.ok || p.count == 0 || (final != '~' && p.count != 1)) return noKey;
  if (final == '~' && p.count == 2) mods |= modsFromParameter(p.value[1]);
  if (final == '$') mods |= shiftMod;
  if (final == '^') mods |= ctrlMod;
  if (final == '@') mods |= ctrlMod | shiftMod;
  for (const NumberedKey& k : numberedKeys)
    if (k.number == p.value[0]) return pcKey(k.key, mods | k.mods);
  return noKey;
}

// A final letter; the last parameter, if any, is the modifier (CSI 1;5A, ESC O 2P).
PcKey letterKey(std::uint8_t final, const Parameters& p, bool ss3, int mods) {
  if (!p.ok) return noKey;
  if (ss3) {
    const std::size_t at = keypadFinals.find(static_cast<char>(final));
    if (at != std::string_view::npos) return PcKey{static_cast<std::uint8_t>(keypadChars[at]), 0, 0};
  }
  mods |= modsFromParameter(p.last());
  if (final >= 'a' && final <= 'd') {  // rxvt: Shift+arrows after CSI, Ctrl+arrows after SS3
    mods |= ss3 ? ctrlMod : shiftMod;
    final = static_cast<std::uint8_t>(final - 'a' + 'A');
  }
  for (const LetterKey& k : letterKeys)
    if (k.final == final) return pcKey(k.key, mods);
  return noKey;
}

struct Step {
  int used = 0;       // bytes taken from the front; 0 while the sequence needs more
  PcKey key = noKey;  // the key they make, if any
};

// A sequence still open: wait for more, or drop it once the escape delay has run out.
Step unfinished(int n, bool timedOut) { return timedOut ? Step{n, noKey} : Step{}; }

bool isParameter(std::uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(std::uint8_t c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// ESC [ [ A..E: the Linux console's F1..F5.
Step parseLinuxFunctionKey(const std::uint8_t* s, int n, bool timedOut, int mods) {
  if (n == 3) return unfinished(n, timedOut);
  if (s[3] >= 'A' && s[3] <= 'E') return {4, pcKey(static_cast<Key>(F1 + (s[3] - 'A')), mods)};
  return isFinal(s[3]) ? Step{4, noKey} : Step{3, noKey};
}

// ESC [ M and three raw bytes (button, column, row, each from 0x20 up): an X10 mouse report.
Step parseMouseReport(const std::uint8_t* s, int n, bool timedOut) {
  for (int i = 3; i < n; ++i)
    if (s[i] < 0x20) return {i, noKey};
  return n == 6 ? Step{6, noKey} : unfinished(n, timedOut);
}

// ESC [ parameters (0x30-0x3F), intermediates (0x20-0x2F), final (0x40-0x7E).
Step parseCsi(const std::uint8_t* s, int n, bool timedOut, int mods) {
  if (n >= 3 && s[2] == '[') return parseLinuxFunctionKey(s, n, timedOut, mods);
  if (n >= 3 && s[2] == 'M') return parseMouseReport(s, n, timedOut);
  bool intermediates = false;
  for (int i = 2; i < n; ++i) {
    const std::uint8_t c = s[i];
    if (isParameter(c) && !intermediates) continue;
    if (c == '$' && !intermediates) {  // rxvt's CSI n $ ends here
      const Parameters p = readParameters(s + 2, i - 2);
      if (p.ok && p.count == 1) return {i + 1, numberedKey(p, c, mods)};
    }
    if (isIntermediate(c)) {
      intermediates = true;
      continue;
    }
    if (!isFinal(c)) return {i, noKey};  // cannot be in here: drop what came before it
    if (intermediates) return {i + 1, noKey};
    const Parameters p = readParameters(s + 2, i - 2);
    if (c == '~' || c == '^' || c == '@') return {i + 1, numberedKey(p, c, mods)};
    return {i + 1, letterKey(c, p, false, mods)};
  }
  return unfinished(n, timedOut);
}

// ESC O final, with the modifier parameters some terminals put before it (ESC O 1;2P).
// ESC O alone is what Alt+Shift+O sends: when nothing can follow, it is Alt+O.
Step parseSs3(const std::uint8_t* s, int n, bool timedOut, int mods) {
  if (n == 2) return timedOut ? Step{2, altKey('o')} : Step{};
  for (int i = 2; i < n; ++i) {
    const std::uint8_t c = s[i];
    if (isParameter(c)) continue;
    if (isFinal(c)) return {i + 1, letterKey(c, readParameters(s + 2, i - 2), true, mods)};
    return i == 2 ? Step{2, altKey('o')} : Step{i, noKey};
  }
  return unfinished(n, timedOut);
}

Step parseEscape(const std::uint8_t* s, int n, bool timedOut, int mods) {
  if (n == 1) return timedOut ? Step{1, escKey} : Step{};
  if (s[1] == '[') return parseCsi(s, n, timedOut, mods);
  if (s[1] == 'O') return parseSs3(s, n, timedOut, mods);
  if (s[1] == esc) {
    // ESC before a key's sequence means Alt (rxvt sends Alt+F1 as ESC ESC [ 1 1 ~);
    // otherwise the first ESC is the Esc key.
    if (n == 2) return timedOut ? Step{1, escKey} : Step{};
    if (s[2] == '[' || s[2] == 'O') {
      const Step inner = parseEscape(s + 1, n - 1, timedOut, altMod);
      if (inner.used == 0) return inner;
      if (inner.key != noKey) return {inner.used + 1, inner.key};
    }
    return {1, escKey};
  }
  const PcKey alt = altKey(s[1]);
  return alt != noKey ? Step{2, alt} : Step{1, escKey};
}

// A character beyond ASCII has no PC code here: its bytes give nothing.
Step parseUtf8(const std::uint8_t* s, int n, bool timedOut) {
  const std::uint8_t b = s[0];
  const int length = (b >= 0xC2 && b <= 0xDF)   ? 2
                     : (b >= 0xE0 && b <= 0xEF) ? 3
                     : (b >= 0xF0 && b <= 0xF4) ? 4
                                                : 1;  // not a lead byte
  for (int i = 1; i < n; ++i)
    if ((s[i] & 0xC0) != 0x80) return {i, noKey};
  return n == length ? Step{n, noKey} : unfinished(n, timedOut);
}

Step parse(const std::uint8_t* s, int n, bool timedOut) {
  const std::uint8_t b = s[0];
  if (b == esc) return parseEscape(s, n, timedOut, 0);
  if (b >= 0x80) return parseUtf8(s, n, timedOut);
  if (b == 0) return {1, PcKey{0, 3, 0}};  // Ctrl+@, which the PC reports like Ctrl+2
  if (b == 127) return {1, PcKey{8, 0, 0}};
  return {1, PcKey{b, 0, 0}};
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
    if (step.key != noKey) out.push_back(step.key);
    d.heldCount = static_cast<std::uint8_t>(d.heldCount - step.used);
    std::memmove(d.held, d.held + step.used, d.heldCount);
  }
}

}  // namespace

void decodeByte(KeyDecoder& decoder, std::uint8_t byte, std::vector<PcKey>& out) {
  if (decoder.discarding) {
    if (isParameter(byte) || isIntermediate(byte)) return;
    decoder.discarding = false;
    if (isFinal(byte)) return;
  }
  decoder.held[decoder.heldCount++] = byte;
  settle(decoder, out, false);
}

bool decoderIncomplete(const KeyDecoder& decoder) { return decoder.heldCount != 0 || decoder.discarding; }

void decodeTimeout(KeyDecoder& decoder, std::vector<PcKey>& out) {
  decoder.discarding = false;
  settle(decoder, out, true);
}
