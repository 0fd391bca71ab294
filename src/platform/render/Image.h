#pragma once
// Pictures in memory and as PNG files (screenshots, interface images).
#include <cstdint>
#include <string>
#include <vector>

namespace sky {

// Pixels row by row from the top, `channels` bytes each (3 = RGB, 4 = RGBA).
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<std::uint8_t> pixels;
};

// Writes `image` as a PNG file; on failure says why (naming the file) in `error`.
bool writePng(const std::string& path, const Image& image, std::string* error);
// Reads a PNG (or other stb-readable) file, keeping its channel count unless `channels` > 0.
bool readImage(const std::string& path, Image& image, std::string* error, int channels = 0);

}  // namespace sky
