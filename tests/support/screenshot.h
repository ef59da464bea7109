// Pixels read back from the screen, by whichever window system shows them
// (XProbe on X11, WaylandProbe on wlroots compositors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct Screenshot {
  ScreenRect area;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * area.width + x)]; }
  bool WritePpm(const std::string& path) const;
};
