#pragma once
// PNG files for screenshots (and for tests that read them back). Pixels are 8-bit RGBA with the bottom row
// first, as in textures and GL framebuffers; the file has the top row first, as image viewers expect.
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace ovalon {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;  // bottom row first
  Color32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

class ImageFile {
 public:
  // Writes width x height pixels to `path` (creating its folder), whole or not at all (see FileOutput). With
  // `keepAlpha` false the file is RGB. False with a message (also logged) when nothing was written.
  static bool WritePng(const std::string& path, int width, int height, const Color32* pixels, bool keepAlpha = false,
                       std::string* error = nullptr);
  static bool WritePng(const std::string& path, const PixelImage& image, bool keepAlpha = false,
                       std::string* error = nullptr) {
    return WritePng(path, image.width, image.height, image.pixels.data(), keepAlpha, error);
  }
  // Reads a PNG (any channel count, expanded to RGBA); false when it cannot be read.
  static bool ReadPng(const std::string& path, PixelImage& out);
};

}  // namespace ovalon
