// Feeds arbitrary bytes to the key decoder: no crash, only complete keys come out, a control
// byte always gets through at once (Ctrl+C must never be swallowed), and after the escape
// delay the decoder is clean again, and a paste after it gives at most the PC's 15 keys.
//
// An input is terminal bytes followed by a control part, one bit per byte (the last
// (size + 8) / 9 bytes): a set bit means the escape delay runs out after that byte. So every
// byte value can be fed, and the seeds in corpus/ are the terminal bytes and zero bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/keys/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t controlSize = (size + 8) / 9;
  const std::size_t byteCount = size - controlSize;
  const std::uint8_t* control = data + byteCount;
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  for (std::size_t i = 0; i < byteCount; ++i) {
    decodeByte(decoder, data[i], keys);
    if ((control[i / 8] >> (i % 8)) & 1) decodeTimeout(decoder, keys);
  }
  for (const PcKey& k : keys) {
    if (k.code != 0 && k.scan != 0) std::abort();
    if (k.functionKey > 12) std::abort();
    if (k.functionKey != 0 && (k.code != 0 || k.scan == 0)) std::abort();
    if (k.ctrlBreak) std::abort();  // the decoder gives Ctrl+C; the host makes it Ctrl+Break
  }

  decodeByte(decoder, 3, keys);
  if (decoderIncomplete(decoder) || keys.empty() || keys.back() != PcKey{3}) std::abort();

  decodeTimeout(decoder, keys);
  if (decoderIncomplete(decoder)) std::abort();
  keys.clear();
  for (char b : {'\x1b', '[', '1', '5', '~'})
    decodeByte(decoder, static_cast<std::uint8_t>(b), keys);
  if (keys.size() != 1 || keys[0] != PcKey{0, 63, 5}) std::abort();

  // A paste gives the PC's 15 keys at most, each marked as a flood; what follows is typed.
  keys.clear();
  const std::string paste = "\x1b[200~" + std::string(20, 'a') + "\x1b[201~b";
  for (char b : paste) decodeByte(decoder, static_cast<std::uint8_t>(b), keys);
  if (keys.size() != pcBufferKeys + 1 || !keys[0].flood || keys.back() != PcKey{'b'}) std::abort();
  return 0;
}
