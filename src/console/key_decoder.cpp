#include "console/key_decoder.h"

// Placeholder: single bytes only, until the sequence tables land.
void decodeByte(KeyDecoder& decoder, std::uint8_t byte, std::vector<PcKey>& out) {
  (void)decoder;
  if (byte == 127) byte = 8;
  if (byte != 0) out.push_back(PcKey{byte, 0, 0});
}

bool decoderIncomplete(const KeyDecoder& decoder) { return decoder.heldCount != 0; }

void decodeTimeout(KeyDecoder& decoder, std::vector<PcKey>& out) {
  (void)out;
  decoder.heldCount = 0;
}
