/*
 * Keeps a picture of the text screen in step with the frames handed in and with the blink clock.
 * presentScreen redraws the cells that look different and takes over their contents, while
 * updateBlink changes the phase alone; both widen one dirty rectangle, which takeDirty hands over
 * and clears. nextChange tells when updateBlink will next have work. The keys pass through a
 * separate ring buffer. Nothing here takes a lock, so calls on one display must not overlap.
 */
#include "host/pixels/pixel_display.h"

#include <cstdint>

namespace {

// A from of 0 marks a row without damage, which works because columns count from 1. Both ends of
// the range are included.
bool inDamage(const ScreenDamage& damage, int row, int column) {
  const std::size_t r = static_cast<std::size_t>(row);
  return damage.from[r] != 0 && column >= damage.from[r] && column <= damage.to[r];
}

// Whether a cell looks different in the two blink phases.
bool blinks(const PcFont& font, ScreenCell cell) {
  // A blinking cell whose glyph has no dots, or whose two colours are equal, counts as steady and
  // causes no repaint.
  return (cell.attribute & 0x80) && !sameLook(font, cell, true, cell, false);
}

void repaint(PixelDisplay& d, int row, int column, bool blinkOn) {
  drawCell(d.frame, d.font, d.columns, row, column, d.cells[row][column], blinkOn);
  d.dirty = unite(d.dirty, cellRect(d.columns, row, column));
}

// The cells outside the damage whose look changes from the picture's phase to `phase`.
void reblink(PixelDisplay& d, bool phase, const ScreenDamage* skip) {
  for (int row = 1; row <= screenRows; ++row)
    for (int column = 1; column <= d.columns; ++column)
      if (!(skip && inDamage(*skip, row, column)) && blinks(d.font, d.cells[row][column]))
        repaint(d, row, column, phase);
}

bool anyBlinking(const PixelDisplay& d) {
  for (int row = 1; row <= screenRows; ++row)
    for (int column = 1; column <= d.columns; ++column)
      if (blinks(d.font, d.cells[row][column])) return true;
  return false;
}

}  // namespace

void presentScreen(PixelDisplay& d, const ScreenFrame& frame, const ScreenDamage& damage,
                   std::int64_t now) {
  const int columns = frame.columns == 40 ? 40 : 80;
  if (!d.started || damage.whole || columns != d.columns) {
    // Set only once, so that a later full redraw does not restart the blink rhythm.
    if (!d.started) d.blink.origin = now;
    d.started = true;
    d.columns = columns;
    d.blinkOn = blinkShownAt(d.blink, now);
    applyDamage(frame, damage, d.cells, true);
    drawScreen(d.frame, d.font, d.cells, d.columns, d.blinkOn);
    d.dirty = {0, 0, frameWidth, frameHeight};
    d.blinking = anyBlinking(d);
    return;
  }
  const bool phase = blinkShownAt(d.blink, now);
  // The damaged cells that look different now, drawn before the copy replaces the old ones.
  for (int row = 1; row <= screenRows; ++row) {
    const std::size_t r = static_cast<std::size_t>(row);
    if (damage.from[r] == 0) continue;
    for (int column = damage.from[r]; column <= damage.to[r] && column <= columns; ++column) {
      const ScreenCell cell = frame.cells[r][static_cast<std::size_t>(column)];
      // The old cell is judged in the phase the picture shows and the new one in the phase it is
      // about to show, so an unchanged blinking letter is still redrawn when the phase has moved.
      if (sameLook(d.font, d.cells[r][static_cast<std::size_t>(column)], d.blinkOn, cell, phase))
        continue;
      drawCell(d.frame, d.font, columns, row, column, cell, phase);
      d.dirty = unite(d.dirty, cellRect(columns, row, column));
    }
  }
  // The copy waits until here because the loop above needs the old cells, and it comes before
  // reblink, which draws from d.cells. The damaged cells are skipped there, as the loop has
  // already settled them in the new phase.
  applyDamage(frame, damage, d.cells);
  if (phase != d.blinkOn) reblink(d, phase, &damage);
  d.blinkOn = phase;
  d.blinking = anyBlinking(d);
}

void updateBlink(PixelDisplay& d, std::int64_t now) {
  // With nothing blinking, blinkOn may lag behind the clock; the picture is the same in both
  // phases, and the next presentScreen sets it again.
  if (!d.started || !d.blinking) return;
  const bool phase = blinkShownAt(d.blink, now);
  if (phase == d.blinkOn) return;
  reblink(d, phase, nullptr);
  d.blinkOn = phase;
}

std::int64_t nextChange(const PixelDisplay& d, std::int64_t now) {
  if (!d.started || !d.blinking) return INT64_MAX;
  if (blinkShownAt(d.blink, now) != d.blinkOn) return now;
  return nextBlinkToggle(d.blink, now);
}

DirtyRect takeDirty(PixelDisplay& d) {
  const DirtyRect r = d.dirty;
  d.dirty = {};
  return r;
}

bool queueKey(PixelDisplay& d, PcKey key) {
  if (d.keyCount == pixelKeyCapacity) return false;
  // The free slot lies keyCount places after the oldest key, wrapping round: head 250 with 10 keys
  // queued writes slot 4.
  d.keys[(d.keyHead + d.keyCount) % pixelKeyCapacity] = key;
  ++d.keyCount;
  return true;
}

std::size_t takeKeys(PixelDisplay& d, PcKey* out, std::size_t capacity) {
  std::size_t n = 0;
  for (; n < capacity && d.keyCount > 0; ++n) {
    out[n] = d.keys[d.keyHead];
    d.keyHead = (d.keyHead + 1) % pixelKeyCapacity;
    --d.keyCount;
  }
  return n;
}
