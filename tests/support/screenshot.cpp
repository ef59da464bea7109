/*
 * Writes the shot as a binary PPM: a text header with width, height and maximum 255, then three
 * bytes per pixel taken from each 0xRRGGBB word.
 */
#include "tests/support/screenshot.h"

#include <cstdio>

bool Screenshot::WritePpm(const std::string& path) const {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", area.width, area.height);
  for (const uint32_t p : pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, file);
  }
  // False when the file could not be opened or closing it reported an error.
  return std::fclose(file) == 0;
}
