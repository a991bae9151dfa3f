#pragma once
// A picture of a frame: 8-bit RGBA pixels, top row first, and the PNG file it may become.

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgba8> pixels;  // width * height, row by row from the top

  // The pixel x pixels from the left and y from the top.
  Rgba8 At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Writes `picture` as a PNG file; false with `whyNot` when the file cannot be written.
bool WritePng(const Picture& picture, const std::string& file, std::string& whyNot);

}  // namespace rt
