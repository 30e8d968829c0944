#pragma once
// Turns the bytes that a terminal sends for key presses into keys of the PC keyboard model.
// Pure: no I/O, no clock. The caller owns the escape delay: when decoderIncomplete() stays
// true for that long with no further byte, it calls decodeTimeout().
#include <cstdint>
#include <vector>

#include "host/pc_key.h"

struct KeyDecoder {
  std::uint8_t held[32] = {};  // bytes of a sequence not yet complete
  std::uint8_t heldCount = 0;
  bool discarding = false;     // swallowing the rest of a control sequence too long to hold
};

// Feeds one byte; appends the keys it completes (none, one or several) to out.
void decodeByte(KeyDecoder& decoder, std::uint8_t byte, std::vector<PcKey>& out);

// True while bytes are held back waiting for the rest of a sequence.
bool decoderIncomplete(const KeyDecoder& decoder);

// The escape delay ran out with no further byte: a held lone Esc becomes the Esc key; any
// other incomplete sequence is dropped (or resolved to what it already names).
void decodeTimeout(KeyDecoder& decoder, std::vector<PcKey>& out);
