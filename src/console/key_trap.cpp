/*
 * Turns function-key presses into handler runs in two stages: noteKeyDown only marks a press, and
 * runKeyEvents later queues the marked keys and starts the oldest. The slot flags and the queue
 * are shared between them: pending means an event is owed, and handlerRunning keeps it out of the
 * queue until the handler returns. A handler can itself reach runKeyEvents, so another key's
 * handler can run inside it.
 */
#include "console/key_trap.h"

#include <utility>

namespace {

void enqueue(KeyTrap& t, int key) { t.eventQueue[static_cast<std::size_t>(t.queued++)] = key; }

int dequeue(KeyTrap& t) {
  const int key = t.eventQueue[0];
  for (int i = 1; i < t.queued; ++i)
    t.eventQueue[static_cast<std::size_t>(i - 1)] = t.eventQueue[static_cast<std::size_t>(i)];
  --t.queued;
  return key;
}

void unqueue(KeyTrap& t, int key) {
  int kept = 0;
  for (int i = 0; i < t.queued; ++i)
    if (t.eventQueue[static_cast<std::size_t>(i)] != key)
      t.eventQueue[static_cast<std::size_t>(kept++)] = t.eventQueue[static_cast<std::size_t>(i)];
  t.queued = kept;
}

bool isQueued(const KeyTrap& t, int key) {
  for (int i = 0; i < t.queued; ++i)
    if (t.eventQueue[static_cast<std::size_t>(i)] == key) return true;
  return false;
}

}  // namespace

void setKeyHandler(KeyTrap& t, int key, KeyHandler handler) {
  t.slots[static_cast<std::size_t>(key)].handler = std::move(handler);
}

void enableKeyTrap(KeyTrap& t, int key) {
  auto& slot = t.slots[static_cast<std::size_t>(key)];
  slot.enabled = true;
  // Enabling a key twice must not queue its waiting event a second time.
  if (slot.pending && !slot.handlerRunning && !isQueued(t, key)) enqueue(t, key);
}

void disableKeyTrap(KeyTrap& t, int key) {
  auto& slot = t.slots[static_cast<std::size_t>(key)];
  slot.enabled = false;
  slot.pending = false;
  slot.handlerRunning = false;
  unqueue(t, key);
}

bool noteKeyDown(KeyTrap& t, int functionKey) {
  if (functionKey < 1 || functionKey > trapKeyCount) return false;
  auto& slot = t.slots[static_cast<std::size_t>(functionKey)];
  if (!slot.enabled) return false;
  slot.pressed = true;
  t.checkNeeded = true;
  return true;
}

bool eventsPending(const KeyTrap& t) { return t.checkNeeded || t.queued != 0; }

void runKeyEvents(KeyTrap& t) {
  if (t.checkNeeded) {
    t.checkNeeded = false;
    // Keys are collected by number, not in the order pressed: F5 then F2 before one check queues
    // F2 first.
    for (int key = 1; key <= trapKeyCount; ++key) {
      auto& slot = t.slots[static_cast<std::size_t>(key)];
      if (!slot.pressed) continue;
      slot.pressed = false;
      // A press while the key's event still waits merges into it.
      if (!slot.enabled || slot.pending) continue;
      slot.pending = true;
      if (!slot.handlerRunning) enqueue(t, key);
    }
  }
  if (t.queued == 0) return;

  const int key = dequeue(t);
  auto& slot = t.slots[static_cast<std::size_t>(key)];
  // Cleared before the call, so that a press during the handler counts as a new event.
  slot.pending = false;
  if (!slot.handler) return;  // the program sets every handler before it enables the key
  slot.handlerRunning = true;
  KeyHandler handler = slot.handler;  // the handler may set another one while it runs
  handler();
  if (slot.enabled) {
    slot.handlerRunning = false;
    if (slot.pending) enqueue(t, key);
  }
}
