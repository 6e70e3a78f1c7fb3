// ovalon-icon: draws the game's desktop icon (a stock car's oval seen from above: the grass infield, the
// grey track between its white lines, a red car on the outer lane, on a rounded dark-blue square) and writes
// it as a PNG. The build runs it; the icon is installed with the desktop entry.
//   ovalon-icon OUT.png [SIZE]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/ImageFile.h"

namespace {

using ovalon::Color32;

struct Rgba {
  float r, g, b, a;
};

Rgba Over(Rgba top, Rgba under) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// How much of a pixel lies inside a shape, from its signed distance in pixels (negative inside).
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Signed distance to an ellipse of radii (a, b), close enough for drawing.
float Ellipse(float x, float y, float a, float b) {
  const float k = std::sqrt((x * x) / (a * a) + (y * y) / (b * b));
  const float g = std::sqrt((x * x) / (a * a * a * a) + (y * y) / (b * b * b * b));
  return g > 0 ? (k - 1) * k / g : -std::min(a, b);
}

float RoundedSquare(float x, float y, float half, float radius) {
  const float qx = std::abs(x) - half + radius, qy = std::abs(y) - half + radius;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

Rgba Pixel(float x, float y, float size) {
  const float s = size / 256.0f;  // drawn on a 256-pixel grid
  const float cx = x - size / 2, cy = y - size / 2;
  Rgba out{0, 0, 0, 0};
  auto paint = [&](Rgba c, float coverage) {
    c.a *= coverage;
    out = Over(c, out);
  };
  paint({0.09f, 0.13f, 0.27f, 1}, Coverage(RoundedSquare(cx, cy, 120 * s, 40 * s)));
  const float outer = Ellipse(cx, cy, 106 * s, 74 * s);
  const float inner = Ellipse(cx, cy, 70 * s, 40 * s);
  paint({0.93f, 0.93f, 0.90f, 1}, Coverage(outer));                  // the outer line
  paint({0.36f, 0.37f, 0.40f, 1}, Coverage(outer + 5 * s));          // the track
  paint({0.93f, 0.93f, 0.90f, 1}, Coverage(inner + 0 * s));          // the inner line
  paint({0.22f, 0.55f, 0.25f, 1}, Coverage(inner + 5 * s));          // the infield
  // The car on the bottom straight, nose to the right, with a white number stripe.
  const float carX = cx - 10 * s, carY = cy - 57 * s;
  paint({0.86f, 0.13f, 0.12f, 1}, Coverage(RoundedSquare(carX / 2.2f, carY, 11 * s, 5 * s) * 1.0f));
  paint({0.98f, 0.98f, 0.98f, 1}, Coverage(std::max(std::abs(carX) - 3 * s, std::abs(carY) - 10 * s)));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: ovalon-icon OUT.png [SIZE]\n");
    return 1;
  }
  const int size = argc == 3 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "ovalon-icon: the size must lie in [16, 1024]\n");
    return 1;
  }
  std::vector<Color32> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Four samples a pixel; rows bottom first.
      Rgba sum{0, 0, 0, 0};
      for (float oy : {0.25f, 0.75f})
        for (float ox : {0.25f, 0.75f}) {
          Rgba p = Pixel(static_cast<float>(x) + ox, static_cast<float>(size - 1 - y) + oy, static_cast<float>(size));
          sum = {sum.r + p.r * p.a, sum.g + p.g * p.a, sum.b + p.b * p.a, sum.a + p.a};
        }
      const float a = sum.a / 4;
      auto channel = [&](float premultiplied) {
        return static_cast<unsigned char>(std::lround(std::clamp(a > 0 ? premultiplied / sum.a : 0.0f, 0.0f, 1.0f) * 255));
      };
      pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
          Color32{channel(sum.r), channel(sum.g), channel(sum.b), static_cast<unsigned char>(std::lround(a * 255))};
    }
  if (!ovalon::ImageFile::WritePng(argv[1], size, size, pixels.data(), true)) {
    std::fprintf(stderr, "ovalon-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
