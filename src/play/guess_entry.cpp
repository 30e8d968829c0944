#include "play/guess_entry.h"

Text readKey(Console& io) {
  serviceKeyboard(io);
  PcKey key;
  if (!takeKey(io.keyboard, key)) return Text();
  if (key.code != 0) return Text(1, static_cast<char>(key.code));
  return Text{'\0', static_cast<char>(key.scan)};
}

// Placeholder until the key loop lands.
void playGame(GameState&, Console&) {}
void startTurn(GameState&, Console&) {}
void giveUp(GameState&, Console&) {}
