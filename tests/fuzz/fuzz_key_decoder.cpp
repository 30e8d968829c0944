// Feeds arbitrary bytes to the key decoder: no crash, and only complete keys come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  for (std::size_t i = 0; i < size; ++i) {
    // A 0xff byte stands for the escape delay running out.
    if (data[i] == 0xff) decodeTimeout(decoder, keys);
    else decodeByte(decoder, data[i], keys);
  }
  decodeTimeout(decoder, keys);
  if (decoderIncomplete(decoder)) std::abort();
  for (const PcKey& k : keys) {
    if (k.code == 0 && k.scan == 0) std::abort();  // nothing half-made
    if (k.code != 0 && k.scan != 0) std::abort();
    if (k.functionKey > 12) std::abort();
  }
  return 0;
}
