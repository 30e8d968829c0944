#pragma once
// The PC font as installed (Debian's console-data), read once for all the tests of a program.
#include <gtest/gtest.h>

#include <string>

#include "host/pixels/pc_font.h"

inline const PcFont& font() {
  static PcFont f;
  static const bool loaded = [] {
    std::string error;
    return loadPsfFont(defaultFontPath, f, error);
  }();
  EXPECT_TRUE(loaded);
  return f;
}
