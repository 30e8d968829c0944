/*
 * Gets the PC font from disk into memory. findPcFont tries a list of paths and hands the first one
 * present to loadPsfFont, which reads it through zlib and leaves the contents to parsePsfFont. The
 * descriptor is closed by hand until gzdopen succeeds; from then on gzclose closes it along with
 * the stream.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <vector>

#include "host/pixels/pc_font.h"

bool loadPsfFont(const std::string& path, PcFont& font, std::string& error) {
  // Opened without waiting, so that a FIFO or a device at the path cannot hold the start.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the font " + path;
    return false;
  }
  struct stat st {};
  // Asked of the open descriptor and not of the path, so that the file tested is the file read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = "the font " + path + " is not a regular file";
    return false;
  }
  // The flag was needed only for the open, so the reads below run in ordinary blocking mode.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // gzdopen reads plain files as they are and gzip files decompressed.
  gzFile file = gzdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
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
    // The limit of 4 MiB applies to the decompressed bytes, so a small gzip file cannot grow
    // without bound; the buffer passes it by at most one chunk.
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

bool findPcFont(const std::string& buildPath, PcFont& font, std::string& error) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
  // name.
  const std::string name = buildPath.substr(buildPath.rfind('/') + 1);
  const std::string places[] = {buildPath, "/usr/share/consolefonts/" + name,
                                "/usr/share/kbd/consolefonts/" + name,
                                "/lib/kbd/consolefonts/" + name};
  for (const std::string& path : places) {
    struct stat st {};
    // Only a missing file moves on to the next place. Any other stat failure goes to loadPsfFont,
    // so that its error names this path.
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) continue;
    return loadPsfFont(path, font, error);  // there: read it, or say what is wrong with it
  }
  error = "the PC font " + name +
          " is not installed: install the Debian package console-data (apt install console-data)";
  return false;
}
