// Feeds arbitrary bytes to the key decoder: no crash, only complete keys come out, a control
// byte always gets through at once (Ctrl+C must never be swallowed), and after the escape
// delay the decoder is clean again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  for (std::size_t i = 0; i < size; ++i) {
    // A 0xff byte stands for the escape delay running out.
    if (data[i] == 0xff) decodeTimeout(decoder, keys);
    else decodeByte(decoder, data[i], keys);
  }
  for (const PcKey& k : keys) {
    if (k.code == 0 && k.scan == 0) std::abort();  // nothing half-made
    if (k.code != 0 && k.scan != 0) std::abort();
    if (k.functionKey > 12) std::abort();
    if (k.functionKey != 0 && k.code != 0) std::abort();
  }

  decodeByte(decoder, 3, keys);
  if (decoderIncomplete(decoder) || keys.empty() || keys.back() != PcKey{3, 0, 0}) std::abort();

  decodeTimeout(decoder, keys);
  if (decoderIncomplete(decoder)) std::abort();
  keys.clear();
  for (char b : {'\x1b', '[', '1', '5', '~'}) decodeByte(decoder, static_cast<std::uint8_t>(b), keys);
  if (keys.size() != 1 || keys[0] != PcKey{0, 63, 5}) std::abort();
  return 0;
}
