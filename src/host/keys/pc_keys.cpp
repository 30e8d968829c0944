#include "host/keys/pc_keys.h"

#include "host/screen/cp437.h"

namespace pckeys {
namespace {

constexpr PcKey nothing{};

// The keys of the typing area from usage 4 (A) to 56 (slash): the US layout's characters,
// the PC scan code of the key's place (what Alt+key reports), and what Ctrl+key gives when the
// key is not a letter (0: nothing; 256 + n: no character, extended code n).
struct TypingKey {
  char plain, shifted;
  std::uint8_t altScan;
  std::uint16_t ctrl;
};
// clang-format off
constexpr TypingKey typingKeys[] = {
    // 4..29: A..Z
    {'a', 'A', 30, 0}, {'b', 'B', 48, 0}, {'c', 'C', 46, 0}, {'d', 'D', 32, 0},
    {'e', 'E', 18, 0}, {'f', 'F', 33, 0}, {'g', 'G', 34, 0}, {'h', 'H', 35, 0},
    {'i', 'I', 23, 0}, {'j', 'J', 36, 0}, {'k', 'K', 37, 0}, {'l', 'L', 38, 0},
    {'m', 'M', 50, 0}, {'n', 'N', 49, 0}, {'o', 'O', 24, 0}, {'p', 'P', 25, 0},
    {'q', 'Q', 16, 0}, {'r', 'R', 19, 0}, {'s', 'S', 31, 0}, {'t', 'T', 20, 0},
    {'u', 'U', 22, 0}, {'v', 'V', 47, 0}, {'w', 'W', 17, 0}, {'x', 'X', 45, 0},
    {'y', 'Y', 21, 0}, {'z', 'Z', 44, 0},
    // 30..39: 1..9, 0
    {'1', '!', 120, 0}, {'2', '@', 121, 256 + 3}, {'3', '#', 122, 0}, {'4', '$', 123, 0},
    {'5', '%', 124, 0}, {'6', '^', 125, 30}, {'7', '&', 126, 0}, {'8', '*', 127, 0},
    {'9', '(', 128, 0}, {'0', ')', 129, 0},
    // 40..44: Enter, Esc, Backspace, Tab, Space (handled apart)
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {' ', ' ', 0, 0},
    // 45..56: - = [ ] \ (non-US #) ; ' ` , . /
    {'-', '_', 130, 31}, {'=', '+', 131, 0}, {'[', '{', 26, 27}, {']', '}', 27, 29},
    {'\\', '|', 43, 28}, {'\\', '|', 43, 28}, {';', ':', 39, 0}, {'\'', '"', 40, 0},
    {'`', '~', 41, 0}, {',', '<', 51, 0}, {'.', '>', 52, 0}, {'/', '?', 53, 0},
};
// clang-format on

// Scan codes plain, with Shift, with Ctrl, with Alt (Alt wins over Ctrl over Shift).
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// F1..F12, usages 58..69.
// clang-format off
constexpr ScanCodes functionKeys[] = {
    {59, 84, 94, 104}, {60, 85, 95, 105},  {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108}, {64, 89, 99, 109},  {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};
// clang-format on

// Insert, Home, Page Up, Delete, End, Page Down, Right, Left, Down, Up: usages 73..82.
// clang-format off
constexpr ScanCodes editKeys[] = {
    {82, 82, 146, 162}, {71, 71, 119, 151}, {73, 73, 132, 153}, {83, 83, 147, 163},
    {79, 79, 117, 159}, {81, 81, 118, 161}, {77, 77, 116, 157}, {75, 75, 115, 155},
    {80, 80, 145, 160}, {72, 72, 141, 152},
};
// clang-format on

// The keypad's 1..9, 0 and '.' (usages 89..99): the character with Num Lock, otherwise the
// editing key it is marked with (an index into editKeys; -1 for 5, which has codes of its own).
// With Ctrl they give the editing keys' Ctrl codes whatever Num Lock says.
constexpr char keypadChars[] = "1234567890.";
constexpr int keypadEdit[] = {4, 8, 5, 7, -1, 6, 1, 9, 2, 0, 3};
constexpr ScanCodes keypadFive{76, 76, 143, 0};

// The keypad's operators / * - + (usages 84..87): the character, or with Ctrl or Alt an
// extended code.
struct KeypadOperator {
  char plain;
  std::uint8_t ctrl, alt;
};
constexpr KeypadOperator keypadOperators[] = {
    {'/', 149, 164}, {'*', 150, 55}, {'-', 142, 74}, {'+', 144, 78}};

PcKey scanKey(const ScanCodes& s, Modifiers m, std::uint8_t functionKey = 0) {
  const std::uint8_t scan = m.alt ? s.alt : m.ctrl ? s.ctrl : m.shift ? s.shift : s.plain;
  return PcKey{0, scan, functionKey, false};
}

PcKey charKey(int code) {
  if (code <= 0 || code > 255) return nothing;
  return PcKey{static_cast<std::uint8_t>(code), 0, 0, false};
}

PcKey extended(std::uint8_t scan) { return PcKey{0, scan, 0, false}; }

// A key of the typing area.
PcKey typingKey(std::uint16_t usage, Modifiers m, char32_t character) {
  const TypingKey& k = typingKeys[usage - 4];
  if (usage == 44 && (m.alt || m.ctrl)) return charKey(' ');  // Space whatever the modifier
  if (m.alt) return k.altScan ? extended(k.altScan) : nothing;
  if (character == 0) character = static_cast<unsigned char>(m.shift ? k.shifted : k.plain);
  char32_t lower = character, upper = character;
  if (character >= 'a' && character <= 'z') upper = character - 'a' + 'A';
  if (character >= 'A' && character <= 'Z') lower = character - 'A' + 'a';
  const bool letter = lower != upper;
  if (m.ctrl) {
    if (letter) return charKey(static_cast<int>(upper - 'A' + 1));
    if (k.ctrl >= 256) return extended(static_cast<std::uint8_t>(k.ctrl - 256));
    return charKey(k.ctrl);
  }
  if (letter) character = (m.shift != m.capsLock) ? upper : lower;
  return charKey(unicodeToCp437(character));
}

}  // namespace

PcKey pcKeyFor(std::uint16_t usage, Modifiers m, char32_t character) {
  if ((usage >= 4 && usage <= 39) || (usage >= 44 && usage <= 56))
    return typingKey(usage, m, character);
  if (usage >= 58 && usage <= 69)
    return scanKey(functionKeys[usage - 58], m, static_cast<std::uint8_t>(usage - 57));
  if (usage >= 73 && usage <= 82) return scanKey(editKeys[usage - 73], m);
  if (usage >= 89 && usage <= 99) {
    const int i = usage - 89;
    if (m.alt) return nothing;  // Alt with the keypad's digits types a code on the PC
    if (m.numLock != m.shift && !m.ctrl) return charKey(keypadChars[i]);
    return scanKey(keypadEdit[i] < 0 ? keypadFive : editKeys[keypadEdit[i]], m);
  }
  if (usage >= 84 && usage <= 87) {
    const KeypadOperator& k = keypadOperators[usage - 84];
    return m.alt ? extended(k.alt) : m.ctrl ? extended(k.ctrl) : charKey(k.plain);
  }
  switch (usage) {
    case usageEnter:
    case usageKeypadEnter:
      return m.alt ? extended(usage == usageEnter ? 28 : 166) : charKey(m.ctrl ? 10 : 13);
    case 41:  // Esc
      return m.alt ? extended(1) : charKey(27);
    case 42:  // Backspace
      return m.alt ? extended(14) : charKey(m.ctrl ? 127 : 8);
    case 43:  // Tab
      if (m.alt) return extended(165);
      if (m.ctrl) return extended(148);
      return m.shift ? extended(15) : charKey(9);
    case 72:  // Pause; with Ctrl the PC's Break
      return m.ctrl ? PcKey{0, 0, 0, true} : nothing;
    case 100:  // the key between left Shift and Z on non-US keyboards
      if (m.alt || m.ctrl) return nothing;
      return charKey(character ? unicodeToCp437(character) : (m.shift ? '|' : '\\'));
    default: return nothing;
  }
}

std::uint16_t usageForCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<std::uint16_t>(4 + code[3] - 'A');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return static_cast<std::uint16_t>(code[5] == '0' ? 39 : 30 + code[5] - '1');
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
    return static_cast<std::uint16_t>(code[6] == '0' ? 98 : 89 + code[6] - '1');
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    int n = 0;
    for (char c : code.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 ? static_cast<std::uint16_t>(57 + n) : 0;
  }
  struct Named {
    std::string_view name;
    std::uint16_t usage;
  };
  // clang-format off
  static constexpr Named named[] = {
      {"Enter", 40},        {"Escape", 41},        {"Backspace", 42},     {"Tab", 43},
      {"Space", 44},        {"Minus", 45},         {"Equal", 46},         {"BracketLeft", 47},
      {"BracketRight", 48}, {"Backslash", 49},     {"Semicolon", 51},     {"Quote", 52},
      {"Backquote", 53},    {"Comma", 54},         {"Period", 55},        {"Slash", 56},
      {"CapsLock", 57},     {"PrintScreen", 70},   {"ScrollLock", 71},    {"Pause", 72},
      {"Insert", 73},       {"Home", 74},          {"PageUp", 75},        {"Delete", 76},
      {"End", 77},          {"PageDown", 78},      {"ArrowRight", 79},    {"ArrowLeft", 80},
      {"ArrowDown", 81},    {"ArrowUp", 82},       {"NumLock", 83},       {"NumpadDivide", 84},
      {"NumpadMultiply", 85}, {"NumpadSubtract", 86}, {"NumpadAdd", 87},  {"NumpadEnter", 88},
      {"NumpadDecimal", 99}, {"IntlBackslash", 100}, {"ContextMenu", 101},
      {"ControlLeft", 224}, {"ShiftLeft", 225},    {"AltLeft", 226},      {"MetaLeft", 227},
      {"ControlRight", 228}, {"ShiftRight", 229},  {"AltRight", 230},     {"MetaRight", 231},
  };
  // clang-format on
  for (const Named& n : named)
    if (n.name == code) return n.usage;
  return 0;
}

}  // namespace pckeys
