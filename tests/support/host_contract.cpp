#include "host_contract.h"

#include <string>

#include "host/host.h"

namespace {

struct Screen {
  ScreenFrame frame;
  ScreenDamage damage;
};

void markDamage(ScreenDamage& d, int row, int from, int to) {
  if (d.from[row] == 0 || from < d.from[row]) d.from[row] = static_cast<std::uint8_t>(from);
  if (to > d.to[row]) d.to[row] = static_cast<std::uint8_t>(to);
}

void put(Screen& s, int row, int column, const std::string& text, std::uint8_t attribute = 7) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= s.frame.columns; ++i)
    s.frame.cells[row][column + i] = ScreenCell{static_cast<std::uint8_t>(text[i]), attribute};
  markDamage(s.damage, row, column, column + static_cast<int>(text.size()) - 1);
}

void present(Screen& s) {
  host::present(s.frame, s.damage);
  s.damage = ScreenDamage{};
  s.damage.whole = false;
}

// The pattern, a span of a few cells at a time in a scattered order, over a screen of '#':
// a display that drops or misplaces a present's damage keeps some '#' or shows a letter out
// of place.
void drawPattern(Screen& s) {
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= s.frame.columns; ++c) s.frame.cells[r][c] = ScreenCell{' ', 7};
  for (int r = contractFirstRow; r <= contractLastRow; ++r)
    for (int c = 1; c <= s.frame.columns; ++c) s.frame.cells[r][c] = ScreenCell{'#', 7};
  s.damage.whole = true;
  present(s);
  put(s, 1, 1, "HOST CONTRACT", 14);
  present(s);
  std::uint32_t seed = 12345;
  constexpr int span = 7;
  const int spans = (s.frame.columns + span - 1) / span;
  const int pieces = (contractLastRow - contractFirstRow + 1) * spans;
  // Each piece once: a step prime to the count walks them all.
  const int stride = 37;
  for (int k = 0, p = 0; k < pieces; ++k, p = (p + stride) % pieces) {
    const int row = contractFirstRow + p / spans;
    const int from = 1 + (p % spans) * span;
    std::string text;
    for (int c = from; c < from + span && c <= s.frame.columns; ++c) text += contractCode(row, c);
    seed = seed * 1103515245 + 12345;
    put(s, row, from, text, static_cast<std::uint8_t>(1 + (seed >> 16) % 15));
    present(s);
  }
}

}  // namespace

ProgramExit runHostContract() {
  Screen s;
  s.frame.columns = 40;
  s.frame.cursorVisible = false;
  drawPattern(s);

  // A wait with a deadline and nothing typed: it returns by the deadline, having slept.
  const std::int64_t deadline = host::monotonicNanos() + contractDeadlineNanos;
  int wakes = 0;
  while (host::monotonicNanos() < deadline) {
    host::waitUntil(deadline);
    ++wakes;
  }
  put(s, 2, 1, "DEADLINE: " + std::to_string(wakes) + " WAKES OK");
  put(s, 23, 1, "KEYS: ");
  put(s, 24, 1, "READY");
  present(s);

  // Every key once, in order, each read in a wait without a deadline that a key ends.
  int column = 7;
  for (;;) {
    host::waitUntil(host::noDeadline);
    PcKey keys[16];
    const std::size_t n = host::readKeys(keys, 16);
    for (std::size_t i = 0; i < n; ++i) {
      if (keys[i].code == 27) {
        Screen end;
        end.frame.columns = 80;
        end.frame.cursorVisible = true;
        host::present(end.frame, end.damage);
        return ProgramExit{0, nullptr, 0};
      }
      const char c =
          keys[i].code >= 0x21 && keys[i].code < 0x7f ? static_cast<char>(keys[i].code) : '?';
      if (column <= s.frame.columns) put(s, 23, column++, std::string(1, c));
    }
    if (n > 0) present(s);
  }
}
