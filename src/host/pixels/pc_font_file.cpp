#include <zlib.h>

#include <vector>

#include "host/pixels/pc_font.h"

bool loadPsfFont(const std::string& path, PcFont& font, std::string& error) {
  // gzopen reads plain files as they are and gzip files decompressed.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open the font " + path;
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[16384];
  for (;;) {
    const int n = gzread(file, chunk, sizeof chunk);
    if (n < 0) {
      gzclose(file);
      error = "cannot read the font " + path;
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > (1u << 22)) {
      gzclose(file);
      error = "the font " + path + " is too large";
      return false;
    }
  }
  gzclose(file);
  std::string reason;
  if (!parsePsfFont(bytes.data(), bytes.size(), font, reason)) {
    error = "the font " + path + ": " + reason;
    return false;
  }
  return true;
}
