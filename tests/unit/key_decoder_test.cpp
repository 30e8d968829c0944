/*
 * Feeds raw terminal bytes to the key decoder and compares the PC keys that come out, first
 * without a clock and then with one. The big table pairs input strings with expected keys, and one
 * test walks each row through a fresh KeyDecoder, calling decodeTimeout where the input holds the
 * marker byte and once more at the end. The tests after it check what that walk does not: that
 * nothing comes out before the last byte of a sequence, the byte value the marker occupies, and
 * the raw bytes of a mouse report. The last test goes through TerminalKeys, where time is passed
 * in with the bytes and keys are queued until taken; its steps share one object, so their times
 * must rise and each step must take its keys before the next.
 */
#include "host/host.h"
#include "host/keys/key_decoder.h"
#include "host/keys/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Shows a key in failure messages as {code,scan,functionKey}.
static void PrintTo(const PcKey& k, std::ostream* os) {
  *os << "{" << int(k.code) << "," << int(k.scan) << "," << int(k.functionKey)
      << (k.ctrlBreak ? ",break" : "") << (k.flood ? ",flood" : "") << "}";
}

namespace {

// A std::string, so that rows can join the pieces with +. Written as one literal, "\x1b" followed
// by a hex digit would be read as a longer escape: "\x1ba" is one number, not ESC and a. These
// constants must stay above the table, which is initialised from them in order of definition.
const std::string E = "\x1b";    // ESC
const std::string C = "\x1b[";   // CSI
const std::string S = "\x1bO";   // SS3
// No valid UTF-8 contains this byte, so the character rows never collide with it. A row cannot use
// 0xff as input, though: the loop would take it for the delay, which is why that byte has a test
// of its own.
const std::string T(1, '\xff');  // in these inputs: the escape delay runs out here

// A key with a character code and no scan code. Codes beyond ASCII are those of code page 437, so
// é, which arrives as the two bytes c3 a9, is expected as ch(130).
PcKey ch(int code) { return PcKey{static_cast<std::uint8_t>(code), 0, 0}; }
// A key without a character: the code is 0 and the scan code tells which key it is, as in ext(72)
// for the up arrow. Modifiers show as a different scan code: Ctrl+Up is ext(141), Alt+Up ext(152).
PcKey ext(int scan) { return PcKey{0, static_cast<std::uint8_t>(scan), 0}; }
// A function key carries its number beside the scan code. The number stays the same under
// modifiers while the scan code changes: F1 is 59, with Shift 84, with Ctrl 94, with Alt 104,
// always with n = 1.
PcKey fn(int n, int scan) {
  return PcKey{0, static_cast<std::uint8_t>(scan), static_cast<std::uint8_t>(n)};
}
// The key as it comes out of a marked paste: the same code as ch gives, with the flood mark set.
PcKey pasted(int code) {
  PcKey k = ch(code);
  k.flood = true;
  return k;
}
// This still takes a place in the list of keys. An unknown sequence such as CSI 99~ is expected to
// give one of these, whereas a report such as focus in gives no entry at all.
const PcKey nothing{};                      // a key that gives nothing
const PcKey unknown = unknownCharacterKey;  // a character that code page 437 lacks

// One row of the table: bytes in, keys out. Rows are independent of each other, as each is given a
// decoder of its own.
struct Case {
  const char* what;
  // The bytes as the terminal sends them, with T at the places where the escape delay is to run
  // out.
  std::string input;
  // All keys of the row in order, including those that come out at a T or at the timeout after the
  // last byte.
  std::vector<PcKey> keys;
  // Rows that leave this false also promise that their keys are out before that last timeout. A
  // lone ESC sets it, since ch(27) comes with the timeout; so does an unfinished CSI, whose
  // timeout gives no key.
  bool openAtEnd = false;  // the input ends inside a sequence: the keys come with the last timeout
};

// clang-format off
const std::vector<Case> cases = {
    // One-character keys.
    {"text", "a1 Z~,", {ch('a'), ch('1'), ch(' '), ch('Z'), ch('~'), ch(',')}},
    {"Enter is CR, Ctrl+J stays LF", "\r\n", {ch(13), ch(10)}},
    {"Backspace from DEL and BS", "\x7f\b", {ch(8), ch(8)}},
    {"Tab, Ctrl+A, Ctrl+C, Ctrl+Z", "\t\x01\x03\x1a", {ch(9), ch(1), ch(3), ch(26)}},
    {"Ctrl+Space (NUL) is Space, as on the PC", std::string(1, '\0'), {ch(' ')}},
    {"characters beyond ASCII: code page 437, or a refused key",
     "\xc3\xa9\xc3\xa4\xc3\xb1\xc2\xa3\xc3\xbc\xc3\x9f\xc2\xa7x\xe2\x82\xac\xf0\x9f\x98\x80y",
     {ch(130), ch(132), ch(164), ch(156), ch(129), ch(225), ch(21), ch('x'), unknown, unknown, ch('y')}},
    {"stray bytes are Alt, broken UTF-8 is dropped", "\xa9\xfe\xc3x\xe2\x82" + C + "A",
     {ext(129), ext(41), ext(46), ch('x'), ext(72)}},
    {"overlong forms and surrogates are no UTF-8", "\xe0\x80\xed\xa0", {ext(41), ch(' '), ext(50), ch(' ')}},

    // F1 with each modifier.
    {"F1 xterm, tmux, screen", S + "P", {fn(1, 59)}},
    {"F1 rxvt", C + "11~", {fn(1, 59)}},
    {"F1 Linux console", C + "[A", {fn(1, 59)}},
    {"Shift+F1 xterm", C + "1;2P", {fn(1, 84)}},
    {"Shift+F1 older forms", S + "2P" + S + "1;2P" + C + "11;2~", {fn(1, 84), fn(1, 84), fn(1, 84)}},
    {"Ctrl+F1 xterm, rxvt", C + "1;5P" + C + "11^", {fn(1, 94), fn(1, 94)}},
    {"Alt+F1 xterm, rxvt", C + "1;3P" + E + C + "11~" + E + S + "P", {fn(1, 104), fn(1, 104), fn(1, 104)}},
    {"Alt wins over Ctrl over Shift", C + "1;6P" + C + "1;4P" + C + "1;7P" + C + "1;8P" + C + "11@",
     {fn(1, 94), fn(1, 104), fn(1, 104), fn(1, 104), fn(1, 94)}},
    {"Meta counts as Alt", C + "1;9P", {fn(1, 104)}},

    // F5 with each modifier.
    {"F5 xterm, tmux, rxvt", C + "15~", {fn(5, 63)}},
    {"F5 Linux console", C + "[E", {fn(5, 63)}},
    {"Shift+F5 xterm, rxvt and Linux", C + "15;2~" + C + "28~", {fn(5, 88), fn(5, 88)}},
    {"Ctrl+F5 xterm, rxvt", C + "15;5~" + C + "15^", {fn(5, 98), fn(5, 98)}},
    {"Ctrl+Shift+F5 xterm, rxvt", C + "15;6~" + C + "28^", {fn(5, 98), fn(5, 98)}},
    {"Alt+F5 xterm, rxvt", C + "15;3~" + E + C + "15~", {fn(5, 108), fn(5, 108)}},

    // The other function keys.
    {"F2..F4, F6..F10", S + "Q" + S + "R" + S + "S" + C + "17~" + C + "21~",
     {fn(2, 60), fn(3, 61), fn(4, 62), fn(6, 64), fn(10, 68)}},
    {"F11, F12 and 23/24 read as F11/F12", C + "23~" + C + "24~", {fn(11, 133), fn(12, 134)}},
    {"F11, F12 modified", C + "23;2~" + C + "24;5~" + C + "24;3~" + C + "23$" + C + "24^" + C + "23@",
     {fn(11, 135), fn(12, 138), fn(12, 140), fn(11, 135), fn(12, 138), fn(11, 137)}},
    {"rxvt Shift+F3, Shift+F10", C + "25~" + C + "34~", {fn(3, 86), fn(10, 93)}},

    // Cursor and editing keys.
    {"arrows normal and application mode", C + "A" + C + "B" + C + "C" + C + "D" + S + "A" + S + "D",
     {ext(72), ext(80), ext(77), ext(75), ext(72), ext(75)}},
    {"Ctrl+arrows xterm", C + "1;5A" + C + "1;5B" + C + "1;5D" + C + "1;5C",
     {ext(141), ext(145), ext(115), ext(116)}},
    {"Ctrl+arrows rxvt", S + "a" + S + "b" + S + "d" + S + "c", {ext(141), ext(145), ext(115), ext(116)}},
    {"Alt+arrows xterm, rxvt", C + "1;3A" + C + "1;3B" + C + "1;3D" + E + C + "C",
     {ext(152), ext(160), ext(155), ext(157)}},
    {"Shift+arrows are arrows", C + "1;2A" + C + "a" + C + "d", {ext(72), ext(72), ext(75)}},
    {"Home and End, every form",
     C + "H" + C + "F" + S + "H" + S + "F" + C + "1~" + C + "4~" + C + "7~" + C + "8~",
     {ext(71), ext(79), ext(71), ext(79), ext(71), ext(79), ext(71), ext(79)}},
    {"Ctrl+Home, Ctrl+End xterm, rxvt", C + "1;5H" + C + "1;5F" + C + "7^" + C + "8^",
     {ext(119), ext(117), ext(119), ext(117)}},
    {"Insert, Delete, PgUp, PgDn", C + "2~" + C + "3~" + C + "5~" + C + "6~",
     {ext(82), ext(83), ext(73), ext(81)}},
    {"Ctrl+PgUp, Ctrl+PgDn", C + "5;5~" + C + "6;5~", {ext(132), ext(118)}},
    {"Shift+Tab", C + "Z", {ext(15)}},
    {"keypad in application mode", S + "p" + S + "y" + S + "M" + S + "m",
     {ch('0'), ch('9'), ch(13), ch('-')}},

    // Esc and Alt: ESC followed by a key within the escape delay is that key with Alt held.
    {"lone Esc waits for the delay", E, {ch(27)}, true},
    {"Esc, delay, letter", E + T + "a", {ch(27), ch('a')}},
    {"Alt+letters", E + "q" + E + "p" + E + "a" + E + "l" + E + "z" + E + "m" + E + "A",
     {ext(16), ext(25), ext(30), ext(38), ext(44), ext(50), ext(30)}},
    {"Alt+digits", E + "1" + E + "9" + E + "0" + E + "!", {ext(120), ext(128), ext(129), ext(120)}},
    {"Alt+- and Alt+=", E + "-" + E + "=" + E + "_" + T + E + "+", {ext(130), ext(131), ext(130), ext(131)}},
    {"Alt+Backspace, Alt+Enter", E + "\x7f" + E + "\b" + E + "\r", {ext(14), ext(14), ext(28)}},
    {"Esc Esc is two Esc keys, within the delay or not", E + E + T + E + E + "x" + E + E + T,
     {ch(27), ch(27), ch(27), ext(45), ch(27), ch(27)}},
    {"Alt+punctuation", E + "]" + T + E + ";" + E + "'" + E + "`" + E + "\\" + E + "," + E + "." + E + "/",
     {ext(27), ext(39), ext(40), ext(41), ext(43), ext(51), ext(52), ext(53)}},
    {"Alt+Space and Ctrl+Alt+Space are Space, as on the PC", E + " " + E + std::string(1, '\0'),
     {ch(' '), ch(' ')}},
    {"ESC Tab: the Linux console's Shift+Tab", E + "\t", {ext(15)}},
    {"Ctrl+Alt+letter", E + "\x01" + E + "\x11" + E + "\x1a", {ext(30), ext(16), ext(44)}},
    {"Ctrl+Alt+C is still Ctrl+C", E + "\x03", {ch(3)}},
    {"Alt+a character beyond ASCII", E + "\xc3\xa9" + E + "\xe2\x82\xac", {unknown, unknown}},
    {"ESC O alone is Alt+O", S + T + S + "\r", {ext(24), ext(24), ch(13)}},
    {"ESC [ alone is Alt+[", C + T + "A" + C + "\r", {ext(26), ch('A'), ext(26), ch(13)}},
    {"Esc and ESC [ alone", E + C, {ext(26)}, true},

    // Alt as the eighth bit: bytes from 0x80 up that are no UTF-8.
    {"eighth-bit Alt", "\xb1\xad\x8d\x9b\xe1x", {ext(120), ext(130), ext(28), ext(1), ext(30), ch('x')}},
    {"eighth-bit Alt+a alone waits like a UTF-8 lead", "\xe1", {ext(30)}, true},

    // Character keys with modifiers by code point: xterm's modifyOtherKeys, kitty's CSI u.
    {"CSI 27;m;c~", C + "27;3;13~" + C + "27;5;13~" + C + "27;3;45~" + C + "27;2;9~" + C + "27;5;97~" +
         C + "27;3;233~" + C + "27;1;233~",
     {ext(28), ch(10), ext(130), ext(15), ch(1), unknown, ch(130)}},
    {"CSI c;m u", C + "13;3u" + C + "127;3u" + C + "32;3u" + C + "97;5u" + C + "233u" + C + "9;3u" +
         C + "97:65;2u" + C + "27u" + C + "57399u",
     {ext(28), ext(14), ch(' '), ch(1), ch(130), ext(165), ch('A'), ch(27), nothing}},
    {"Space with Alt, Ctrl or both by CSI u", C + "32;3u" + C + "32;5u" + C + "32;7u" + C + "32u",
     {ch(' '), ch(' '), ch(' '), ch(' ')}},

    // Keys that the PC has no code for: one key that gives nothing, each.
    {"unknown CSI and SS3", C + "99~" + C + "1;5X" + S + "z" + "x", {nothing, nothing, nothing, ch('x')}},
    {"three parameters", C + "1;2;5A" + C + "15;5;1~" + "x", {nothing, nothing, ch('x')}},

    // Reports that are no keys: swallowed whole.
    {"focus in and out", C + "I" + C + "O" + "x", {ch('x')}},
    {"pasted keys are a flood, keys after the paste are not", C + "200~12" + C + "201~3", {pasted('1'), pasted('2'), ch('3')}},
    {"a paste gives the PC's 15 keys at most", C + "200~" + std::string(20, 'a') + C + "201~" + C + "200~bc" + C + "201~",
     {pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'),
      pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('b'), pasted('c')}},
    {"an Esc past a paste's 15 keys gets through (Esc, then Alt+b, dropped)",
     C + "200~" + std::string(20, 'a') + E + E + "b" + C + "201~",
     {pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'),
      pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted(27)}},
    {"Ctrl+C ends a paste and gets through", C + "200~" + std::string(20, 'a').replace(15, 1, "\x03") + C + "201~",
     {pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'),
      pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), pasted('a'), ch(3),
      ch('a'), ch('a'), ch('a'), ch('a')}},
    {"a paste whose end mark never comes ends with the delay", C + "200~1" + T + "2", {pasted('1'), ch('2')}},
    {"SGR mouse", C + "<0;12;5M" + C + "<0;12;5m" + "x", {ch('x')}},
    {"X10 mouse and its raw bytes", C + "M #A" + C + "M\xe0\x82\x9b" + "5", {ch('5')}},
    {"device attributes, modes, flags", C + "?62;22c" + C + ">1;10;0c" + C + "?1004;2$y" + C + "?1u" + C + "0n" + "x",
     {ch('x')}},
    {"cursor position reports, and xterm's modified F3 on row 1", C + "12;40R" + C + "1;2R" + C + "1;5R" + C + "25;1R",
     {fn(3, 86), fn(3, 96)}},
    {"intermediates and too many parameters", C + "1 q" + C + "1;2;3;4A" + "x", {ch('x')}},
    {"an OSC colour reply between two digits", "1" + E + "]11;rgb:0000/0000/0000" + E + "\\" + "2", {ch('1'), ch('2')}},
    {"an OSC ended by BEL", "1" + E + "]10;rgb:ffff/ffff/ffff\x07" + "2", {ch('1'), ch('2')}},
    {"a DCS string between two digits", "1" + E + "P1$r0m" + E + "\\" + "2", {ch('1'), ch('2')}},
    {"APC, PM and SOS strings", E + "_Gi=1;OK" + E + "\\" + E + "^x" + E + "\\" + E + "Xy" + E + "\\" + "3", {ch('3')}},
    {"a string broken off by a control byte or a new sequence", E + "]11;rgb\r" + E + "Pq" + C + "A",
     {ch(13), ext(72)}},
    {"strings of any length are dropped whole", E + "]52;c;" + std::string(1 << 20, 'A') + "\x07" + E + "P" +
     std::string(70000, 'q') + E + "\\5", {ch('5')}},
    {"an Esc pressed at the end of a broken-off string", E + "]52;c;AAAA" + E + T, {ch(27)}},
    {"a string cut by the delay", E + "]11;rgb:00" + T + "7", {ch('7')}},

    // Malformed sequences: dropped, and the byte that broke them decodes as itself.
    {"control byte inside CSI", C + "1\r", {ch(13)}},
    {"new sequence inside CSI", C + "1;" + C + "A", {ext(72)}},
    {"parameter after intermediate", C + "1 2x", {ch('2'), ch('x')}},
    {"broken Linux F-key", C + "[\r", {ch(13)}},
    {"broken SS3", S + "1\r", {ch(13)}},
    {"Ctrl+C inside a mouse report", C + "M \x03" + "x", {ch(3), ch('x')}},
    {"overlong CSI", C + std::string(40, '1') + "~x" + C + std::string(40, ';') + "\r",
     {ch('x'), ch(13)}},
    {"sequence cut by the delay", C + "15" + T + "x", {ch('x')}},
    {"unfinished CSI at the end", C + "1;5", {}, true},
    {"unfinished UTF-8 at the end", "\xe2\x82", {}, true},
};
// clang-format on

TEST(KeyDecoder, DecodesTheFormsOfEachTerminal) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new decoder for each row, so that a sequence left open by one cannot swallow the start of
    // the next.
    KeyDecoder d;
    std::vector<PcKey> keys;
    for (char b : c.input) {
      // Both sides are plain char, so the comparison holds whether char is signed or not. In E + T
      // + "a" the timeout turns the ESC into ch(27) and the a stays a letter; without T the same
      // bytes are Alt+a, ext(30).
      if (b == T[0])
        decodeTimeout(d, keys);
      else
        decodeByte(d, static_cast<std::uint8_t>(b), keys);
    }
    // Asked before the final timeout, which would clear the state. It catches a decoder that still
    // waits after a complete key, and one that gives up on an unfinished sequence too early.
    EXPECT_EQ(decoderIncomplete(d), c.openAtEnd);
    // For a complete input the keys must be there already; otherwise a key would reach the program
    // only after the delay. Open rows are left to the comparison after the timeout.
    if (!c.openAtEnd) {
      EXPECT_EQ(keys, c.keys) << "before the delay";
    }
    // For an open row this brings out what was held, if it is a key. For a complete row it must
    // add nothing, which the second comparison with the same list checks.
    decodeTimeout(d, keys);
    EXPECT_FALSE(decoderIncomplete(d));
    EXPECT_EQ(keys, c.keys);
  }
}

// Bytes arrive one read at a time: every proper prefix is held, the last byte gives the key.
TEST(KeyDecoder, HoldsASequenceUntilItsLastByte) {
  // clang-format off
  const std::vector<std::pair<std::string, PcKey>> sequences = {
      {S + "P", fn(1, 59)},        {C + "15;5~", fn(5, 98)}, {C + "[A", fn(1, 59)},
      {E + C + "11~", fn(1, 104)}, {C + "1;3A", ext(152)},   {E + "a", ext(30)},
      {"\xc3\xa9", ch(130)},       {"\xc3\xa4", ch(132)},     {"\xc2\xa3", ch(156)},
      {"\xe2\x82\xac", unknown},   {C + "27;3;13~", ext(28)}, {C + "13;3u", ext(28)},
  };
  // clang-format on
  for (const auto& [bytes, key] : sequences) {
    SCOPED_TRACE(bytes);
    KeyDecoder d;
    std::vector<PcKey> keys;
    // Stops one byte short of the end. Writing i + 1 < size instead of i < size - 1 keeps the
    // unsigned arithmetic from wrapping on an empty string. CSI 15;5~ has seven bytes, so six
    // prefixes are checked.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
      // The cast matters where char is signed: a byte such as c3 would otherwise be a negative
      // number.
      decodeByte(d, static_cast<std::uint8_t>(bytes[i]), keys);
      EXPECT_TRUE(decoderIncomplete(d));
      // Some prefixes are keys in their own right once the delay runs out: ESC is Esc and ESC O is
      // Alt+O. Without a timeout they must not come out here, or F1 would arrive as Alt+O and a P.
      EXPECT_TRUE(keys.empty());
    }
    // No timeout follows, so the last byte alone must complete the key and leave nothing pending.
    decodeByte(d, static_cast<std::uint8_t>(bytes.back()), keys);
    EXPECT_FALSE(decoderIncomplete(d));
    EXPECT_EQ(keys, std::vector<PcKey>{key});
  }
}

// 0xff, which the table above uses for the delay: the eighth bit with DEL, Alt+Backspace.
TEST(KeyDecoder, TheLastByteValueIsAltBackspace) {
  KeyDecoder d;
  std::vector<PcKey> keys;
  // Given to the decoder directly, not through the table's loop. The key is expected without a
  // timeout: 0xff cannot begin a UTF-8 character, unlike 0xe1, which has to wait for what may
  // follow.
  decodeByte(d, 0xff, keys);
  EXPECT_EQ(keys, std::vector<PcKey>{ext(14)});
}

// A mouse report is held until its three raw bytes are in, whatever they look like.
TEST(KeyDecoder, HoldsAMouseReportUntilItsPayload) {
  KeyDecoder d;
  std::vector<PcKey> keys;
  // After CSI M come two of the three raw bytes. The ~ would end an ordinary CSI sequence, but
  // here it is data, so the report must still be open.
  for (char b : C + "M" + "a~") decodeByte(d, static_cast<std::uint8_t>(b), keys);
  EXPECT_TRUE(decoderIncomplete(d));
  // The third raw byte closes the report. The q after it is then an ordinary letter, and as the
  // list holds nothing else, none of the raw bytes has leaked out as a key.
  decodeByte(d, '[', keys);
  decodeByte(d, 'q', keys);
  EXPECT_EQ(keys, std::vector<PcKey>{ch('q')});
}

// The escape delay on the host's clock: bytes of one key that arrive apart, as over a slow
// link, still make that key; a lone Esc is Esc once the delay has passed with nothing after it.
TEST(TerminalKeys, TheEscapeDelayWaitsForTheRestOfAKey) {
  // Hands over the bytes as one read that arrives at the given time, in nanoseconds.
  const auto feed = [](TerminalKeys& k, const std::string& bytes, std::int64_t at) {
    feedBytes(k, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), at);
  };
  // Takes the waiting keys out of the queue, so that each check sees just the keys since the one
  // before. The count returned marks the end of the filled part of the array; eight places are
  // more than any step here needs.
  const auto take = [](TerminalKeys& k) {
    PcKey out[8];
    return std::vector<PcKey>(out, out + takeReadyKeys(k, out, 8));
  };
  constexpr std::int64_t ms = 1000000;
  TerminalKeys k;
  feed(k, E, 0);
  // The delay is checked before the bytes of the same moment are fed. Were 60 ms past the
  // deadline, ESC would become a key here and the rest would come out as the characters [15~.
  expireEscapeDelay(k, 60 * ms);
  feed(k, "[15~", 60 * ms);
  EXPECT_EQ(take(k), std::vector<PcKey>{fn(5, 63)});

  // The same 60 ms pause, now in the middle of the parameter: the 1 already read must be kept and
  // joined with the 5 to make 15. If it were dropped, 5 and ~ would be typed as characters.
  feed(k, E + "[1", 100 * ms);
  expireEscapeDelay(k, 160 * ms);
  feed(k, "5~", 160 * ms);  // the second part of ESC [ 1, 60 ms, 5 ~
  EXPECT_EQ(take(k), std::vector<PcKey>{fn(5, 63)});

  feed(k, E, 1000 * ms);
  // For a lone ESC the deadline is the time it was fed plus the delay. The next checks pin the
  // edge: one nanosecond earlier there is no key, at the deadline itself there is.
  EXPECT_EQ(escapeDeadline(k), 1000 * ms + escapeDelayNanos);
  expireEscapeDelay(k, 1000 * ms + escapeDelayNanos - 1);
  EXPECT_TRUE(take(k).empty());
  expireEscapeDelay(k, 1000 * ms + escapeDelayNanos);
  EXPECT_EQ(take(k), std::vector<PcKey>{ch(27)});
  // With the Esc delivered nothing is pending, so there is no longer a time to wake for.
  EXPECT_EQ(escapeDeadline(k), host::noDeadline);

  feed(k, "\x03\x1a", 2000 * ms);  // Ctrl+C is Ctrl+Break; Ctrl+Z is no key
  // The break key has its flag set and its other fields at their defaults, so its code is not 3.
  // The decoder by itself gives ch(3) and ch(26) for these bytes, as the table shows; the change
  // happens in TerminalKeys.
  PcKey ctrlBreak;
  ctrlBreak.ctrlBreak = true;
  EXPECT_EQ(take(k), std::vector<PcKey>{ctrlBreak});
  // Ctrl+Z is counted here instead of being queued, so the one key taken above and this count
  // together account for both bytes.
  EXPECT_EQ(k.suspendRequests, 1);
}

}  // namespace
