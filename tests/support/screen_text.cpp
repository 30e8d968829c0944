// screen_text: prints the text of a picture of the VGA text screen, one line per row.
//   screen_text [--font PATH] [--rect X,Y,W,H] [--columns 40|80] [--colors] IMAGE.png
//   screen_text ... --raw FILE WIDTH HEIGHT      (RGBA bytes, 4 per pixel)
// With --colors each row is followed by a line of the cells' foreground colours as hex
// digits ('.' for a cell without foreground). Where the picture was found goes to stderr.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "screen_reader.h"

namespace {

// Uses libpng's two-step simplified read: the first call takes the size from the header, the
// second decodes into a buffer made for it. width and height are written after both succeed, so on
// false they keep their old values, while rgba may already have been resized.
bool readPng(const char* path, std::vector<std::uint8_t>& rgba, int& width, int& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  // Must be set between the two calls, since PNG_IMAGE_SIZE depends on it: as RGBA a 640x400
  // picture takes 640 * 400 * 4 = 1,024,000 bytes.
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

[[noreturn]] void usage() {
  std::fputs(
      "usage: screen_text [--font PATH] [--rect X,Y,W,H] [--columns 40|80] [--colors] "
      "(IMAGE.png | --raw FILE WIDTH HEIGHT)\n",
      stderr);
  // Status 2 marks a wrong command line; an input or font that cannot be read gives 1.
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontPath = defaultFontPath;
  bool colours = false;
  bool haveRect = false;
  int columns = 0;
  screenreader::Rect rect;
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  const char* input = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option without its value fails the i + 1 test, falls through to the last branch because
    // of its leading '-', and ends in usage().
    if (a == "--font" && i + 1 < argc) {
      fontPath = argv[++i];
    } else if (a == "--rect" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &rect.x, &rect.y, &rect.width, &rect.height) != 4)
        usage();
      haveRect = true;
    } else if (a == "--columns" && i + 1 < argc) {
      columns = std::atoi(argv[++i]);
      if (columns != 40 && columns != 80) usage();
    } else if (a == "--colors") {
      colours = true;
    } else if (a == "--raw" && i + 3 < argc) {
      input = argv[++i];
      width = std::atoi(argv[++i]);
      height = std::atoi(argv[++i]);
      std::ifstream f(input, std::ios::binary);
      rgba.assign(std::istreambuf_iterator<char>(f), {});
      // A file that cannot be opened leaves rgba empty and is refused here too. The signs are
      // tested first, because a negative int would become a huge size_t in the product.
      if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        std::fprintf(stderr, "screen_text: %s is not %dx%d RGBA\n", input, width, height);
        return 1;
      }
    } else if (a[0] != '-' && input == nullptr) {
      input = argv[i];
      if (!readPng(input, rgba, width, height)) {
        std::fprintf(stderr, "screen_text: cannot read the PNG %s\n", input);
        return 1;
      }
    } else {
      usage();
    }
  }
  if (input == nullptr) usage();
  PcFont font;
  std::string error;
  if (!loadPsfFont(fontPath, font, error)) {
    std::fprintf(stderr, "screen_text: %s\n", error.c_str());
    return 1;
  }
  const screenreader::Image image{rgba.data(), width, height};
  screenreader::Screen screen;
  if (haveRect) {
    // Without --columns the rectangle is read as 40 columns, then as 80; the second reading wins
    // only with fewer unmatched cells, so a tie stays at 40.
    screen = screenreader::readAt(image, font, rect, columns ? columns : 40);
    if (columns == 0) {
      const screenreader::Screen wide = screenreader::readAt(image, font, rect, 80);
      if (wide.unmatched < screen.unmatched) screen = wide;
    }
  } else {
    // Here read() finds the rectangle itself; if its column count is not the one asked for, the
    // same rectangle is read again with that count.
    screen = screenreader::read(image, font);
    if (columns != 0 && screen.columns != columns)
      screen = screenreader::readAt(image, font, screen.content, columns);
  }
  std::fprintf(stderr, "screen_text: %d columns at %d,%d %dx%d, %d cells unmatched\n",
               screen.columns, screen.content.x, screen.content.y, screen.content.width,
               screen.content.height, screen.unmatched);
  for (int row = 1; row <= 25; ++row) {
    std::printf("%s\n", screen.rowText(row).c_str());
    if (colours) {
      std::string line;
      for (int column = 1; column <= screen.columns; ++column) {
        // A negative foreground prints '.'; others index the digit string, so 10 prints 'a' and
        // the value must stay within 0..15.
        const int fg = screen.at(row, column).foreground;
        line += fg < 0 ? '.' : "0123456789abcdef"[fg];
      }
      std::printf("%s\n", line.c_str());
    }
  }
  return 0;
}
