/*
 * Converts between bottom-up Color32 pictures and top-down PNG files by means of stb. Both
 * directions flip the rows while copying. The STATIC defines keep stb's functions private to this
 * source file, so they cannot clash with another copy at link time.
 */
#include "engine/platform/ImageFile.h"

#include <filesystem>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/core/FileOutput.h"
#include "engine/core/Log.h"

namespace ovalon {

bool ImageFile::WritePng(const std::string& path, int width, int height, const Color32* pixels, bool keepAlpha,
                         std::string* error) {
  if (width <= 0 || height <= 0 || !pixels) {
    if (error) *error = "no picture to write to " + path;
    return false;
  }
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // An error here is not reported; a folder that is still missing shows up when the file is
  // written.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const int channels = keepAlpha ? 4 : 3;
  std::vector<unsigned char> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * channels);
  for (int y = 0; y < height; ++y) {
    // File row 0 comes from the last picture row: with height 3, y = 0 reads row 2.
    const Color32* src = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
    unsigned char* dst = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * channels;
    for (int x = 0; x < width; ++x, dst += channels) {
      dst[0] = src[x].r;
      dst[1] = src[x].g;
      dst[2] = src[x].b;
      if (keepAlpha) dst[3] = src[x].a;
    }
  }
  // Encoded in memory, then written whole: a full disk or a device in the way leaves no cut file behind.
  std::string png;
  // stb may deliver the PNG in several pieces, so each is appended. The lambda captures nothing,
  // as it must convert to a plain function pointer; the string arrives through `context`.
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  std::string message = "cannot encode the image " + path;
  // WriteWhole runs only if encoding succeeded; until then `message` holds the text for an
  // encoding failure.
  if (!stbi_write_png_to_func(append, &png, width, height, channels, rows.data(), width * channels) ||
      !FileOutput::WriteWhole(path, png, &message)) {
    Log::Error(message);
    if (error) *error = message;
    return false;
  }
  return true;
}

bool ImageFile::ReadPng(const std::string& path, PixelImage& out) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb return four bytes per pixel whatever `n` reports. On failure `out` is
  // left untouched.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return false;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = data + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
    for (int x = 0; x < w; ++x)
      out.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = {
          src[x * 4], src[x * 4 + 1], src[x * 4 + 2], src[x * 4 + 3]};
  }
  stbi_image_free(data);
  return true;
}

}  // namespace ovalon
