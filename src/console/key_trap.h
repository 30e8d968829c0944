#pragma once
// Function-key traps: a press of an enabled key is kept out of the keyboard input and its
// handler runs at the next checkEvents, on the program's one line of control.
#include <array>
#include <functional>

using KeyHandler = std::function<void()>;

struct KeyTrapSlot {
  KeyHandler handler;
  bool enabled = false;
  bool handlerRunning = false;
  bool pending = false;
  bool pressed = false;
};

inline constexpr int trapKeyCount = 10;  // F1..F10

struct KeyTrap {
  std::array<KeyTrapSlot, trapKeyCount + 1> slots;  // [key], key n is Fn
  std::array<int, trapKeyCount> eventQueue{};       // keys whose events wait to start, oldest first
  int queued = 0;
  bool checkNeeded = false;
};

void setKeyHandler(KeyTrap& traps, int key, KeyHandler handler);
void enableKeyTrap(KeyTrap& traps, int key);
void disableKeyTrap(KeyTrap& traps, int key);

// The keyboard side: a function key went down. Returns true when its trap took the press (it
// must then not reach the keyboard buffer).
bool noteKeyDown(KeyTrap& traps, int functionKey);

// An event waits: a press noted and not yet collected, or a key in the queue.
bool eventsPending(const KeyTrap& traps);

// Collects the noted presses and starts at most one handler. checkEvents (console.h) serves
// the keyboard first and then calls this.
void runKeyEvents(KeyTrap& traps);
