/*
 * Paints the oval's surfaces and the oil overlay texel by texel, and wraps colours and textures in
 * materials. A painter gets its texture from Make, works out a colour from the texel's place and
 * from Hash or Smooth where it wants grain, stores it with SetPixel or SetPixel32, and calls Apply
 * once after the last texel. No state is kept between calls, so equal arguments give equal
 * pictures. The seed numbers differ from one use to the next, which keeps one pattern from echoing
 * another.
 */
#include "game/scenes/SceneArt.h"

#include <cmath>
#include <cstdint>

#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

namespace ovalon::SceneArt {

namespace {

// A value in [0, 1) for a texel and a seed.
float Hash(int x, int y, uint32_t seed) {
  // Unsigned overflow wraps by definition, so negative coordinates also give a repeatable value.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, below 1.
  // Crowd relies on that when it turns a hash into a height or an index.
  return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

// Smooth value noise that tiles with the given period (in texels).
float Smooth(float x, float y, int periodX, int periodY, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto at = [&](int ix, int iy) {
    // A remainder keeps the sign of its dividend, hence the second step: with a period of 32, -1
    // becomes 31 and 32 becomes 0. The periods count noise cells, so a caller passing x / 8 passes
    // w / 8 too.
    ix = ((ix % periodX) + periodX) % periodX;
    iy = ((iy % periodY) + periodY) % periodY;
    return Hash(ix, iy, seed);
  };
  // These weights are flat at 0 and 1, which hides the cell borders; a fraction of 0.25 becomes
  // about 0.156.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = Mathf::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), sx);
  float b = Mathf::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx);
  return Mathf::LerpUnclamped(a, b, sy);
}

// Alpha is kept and nothing is clamped, though factors above 1 do occur, as in the grain of
// Asphalt.
Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

std::shared_ptr<Texture2D> Make(const char* name, int w, int h, bool repeat) {
  auto t = std::make_shared<Texture2D>(w, h);
  t->SetName(name);
  t->SetWrapMode(repeat ? TextureWrapMode::Repeat : TextureWrapMode::Clamp);
  return t;
}

// Within `fraction` of the width from u (both texel centres in [0, 1]).
bool Near(float u, float at, float fraction) { return std::fabs(u - at) <= fraction / 2; }

}  // namespace

std::shared_ptr<Texture2D> Asphalt(Color base, Color line, float lineFraction) {
  const int w = 256, h = 128;
  auto t = Make("Asphalt", w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / w;
      float grain = 0.9f + 0.2f * Hash(x, y, 11) + 0.08f * Smooth(x / 8.0f, y / 8.0f, w / 8, h / 8, 12);
      // The racing groove, darker where the tyres run.
      float groove = 1.0f - 0.12f * std::exp(-std::pow((u - 0.35f) / 0.18f, 2.0f));
      // The groove factor is lowest, 0.88, at u = 0.35 and is back to about 0.96 at u = 0.53.
      Color c = Shade(base, grain * groove);
      // The line's centre sits half its width in from the border, so the line reaches right to the
      // edge. A lineFraction of 0.02 covers texels 0 to 4 on one side and 251 to 255 on the other.
      if (Near(u, lineFraction / 2, lineFraction) || Near(u, 1 - lineFraction / 2, lineFraction))
        c = Shade(line, 0.95f + 0.05f * Hash(x, y, 13));
      t->SetPixel(x, y, c);
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Apron(Color base, Color line, float lineU0, float lineU1, float lineFraction) {
  const int w = 256, h = 64;
  auto t = Make("Apron", w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / w;
      Color c = Shade(base, 0.92f + 0.16f * Hash(x, y, 21));
      // Here the lines are centred on the given positions. A lineFraction below 1 / 256 can fall
      // between two texel centres and leave no line.
      if (Near(u, lineU0, lineFraction) || Near(u, lineU1, lineFraction)) c = line;
      t->SetPixel(x, y, c);
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Dirt(Color base) {
  const int w = 128, h = 128;
  auto t = Make("Dirt", w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float n = 0.78f + 0.3f * Smooth(x / 8.0f, y / 8.0f, w / 8, h / 8, 31) + 0.15f * Hash(x, y, 32);
      // Grooves along the track where the cars slide.
      float groove = 1.0f - 0.1f * (0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.9f + 2.0f * Hash(x / 7, 0, 33)));
      // The groove ignores y, so its streaks run unbroken along v. The sine repeats about every 7
      // texels, and the hash shifts its phase per block of 7 so that the streaks look uneven.
      t->SetPixel(x, y, Shade(base, n * groove));
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Grass(Color base) {
  const int w = 128, h = 128;
  auto t = Make("Grass", w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Four stripes fit the width, an even number, so light still meets dark where the texture
      // repeats.
      float stripe = (x / 32) % 2 == 0 ? 1.06f : 0.94f;  // mowing stripes
      float n = 0.85f + 0.2f * Smooth(x / 8.0f, y / 8.0f, w / 8, h / 8, 41) + 0.12f * Hash(x, y, 42);
      t->SetPixel(x, y, Shade(base, n * stripe));
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Wall(Color base, Color stripe) {
  const int w = 128, h = 32;
  auto t = Make("Wall", w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float v = (static_cast<float>(y) + 0.5f) / h;
      Color c = Shade(base, 0.96f + 0.04f * Hash(x, y, 51));
      // The highest band is tested first, because its rows would also pass the next test: rows 25
      // to 31 are stripe, 23 and 24 a shadow line, 0 to 6 scuffs. The scuff noise ignores y and so
      // gives upright streaks.
      if (v > 0.78f) c = stripe;
      else if (v > 0.72f) c = Shade(base, 0.7f);
      else if (v < 0.22f) c = Shade(base, 0.55f + 0.35f * Smooth(x / 4.0f, 0, w / 4, 1, 52));  // tyre scuffs
      // Coming after the bands, the seam darkens the stripe and the scuffs as well.
      if (x % 64 < 1) c = Shade(c, 0.8f);  // panel seams
      t->SetPixel(x, y, c);
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Checker(int columns, int rows) {
  const int cell = 8;
  auto t = Make("Checker", columns * cell, rows * cell, false);
  // Point filtering keeps the squares' edges hard when the picture is enlarged.
  t->SetFilterMode(FilterMode::Point);
  for (int y = 0; y < rows * cell; ++y)
    for (int x = 0; x < columns * cell; ++x) {
      bool white = ((x / cell) + (y / cell)) % 2 == 0;
      t->SetPixel32(x, y, white ? Color32{240, 240, 236, 255} : Color32{22, 22, 24, 255});
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Fence() {
  const int w = 64, h = 64;
  auto t = Make("Fence", w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color32 c{0, 0, 0, 0};
      // Diagonal wires both ways, a post at the panel's edge, a rail on top.
      if ((x + y) % 8 == 0 || (x - y + 64) % 8 == 0) c = {150, 155, 160, 150};
      // Written last, so that the opaque post and rail cover the wires.
      if (x < 2 || y >= h - 3) c = {110, 114, 120, 255};
      t->SetPixel32(x, y, c);
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> Crowd(Color seats) {
  // u along the row (a spectator every 3 texels), v up the row: a shirt, a head above it.
  const int w = 256, h = 16;
  auto t = Make("Crowd", w, h, true);
  const Color shirts[] = {{0.85f, 0.15f, 0.12f, 1}, {0.95f, 0.85f, 0.2f, 1}, {0.2f, 0.35f, 0.8f, 1},
                          {0.95f, 0.95f, 0.95f, 1}, {0.15f, 0.6f, 0.3f, 1},  {0.9f, 0.5f, 0.15f, 1}};
  const Color skin{0.86f, 0.68f, 0.52f, 1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color c = Shade(seats, 0.55f + 0.1f * Hash(x, y, 61));
      const int seat = x / 3;
      // Hashing the seat instead of the texel makes all texels of one spectator agree.
      const bool taken = Hash(seat, 0, 62) < 0.85f;
      const int top = 11 + static_cast<int>(Hash(seat, 1, 64) * 3);  // some stand taller
      // The third column stays empty as a gap between neighbours. With top = 11, rows 2 to 7 are
      // shirt and 8 to 10 head.
      if (taken && x % 3 != 2 && y >= 2 && y < top) {
        c = y >= top - 3 ? skin : shirts[static_cast<int>(Hash(seat, 2, 63) * 6) % 6];
      }
      t->SetPixel(x, y, c);
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> StallMarking(Color floor, Color line) {
  const int w = 64, h = 64;
  auto t = Make("Stall", w, h, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool edge = x < 3 || x >= w - 3 || y < 3 || y >= h - 3;
      t->SetPixel(x, y, edge ? line : Shade(floor, 0.94f + 0.08f * Hash(x, y, 71)));
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> OilSplat(int width, int height) {
  auto t = Make("Oil splat", width, height, false);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Splats in units of the height: centre, radius, and a phase for the rim's wobble.
  struct Splat {
    float x, y, r, phase;
  };
  const Splat splats[] = {{0.06f, 0.84f, 0.3f, 0.0f}, {1.72f, 0.9f, 0.26f, 1.7f}, {1.66f, 0.12f, 0.22f, 3.1f},
                          {0.18f, 0.1f, 0.18f, 4.4f}, {0.95f, 1.02f, 0.12f, 2.2f}};
  // Drips running down from the upper splats: x, top, bottom, width.
  const float drips[][4] = {{0.16f, 0.8f, 0.5f, 0.022f}, {0.27f, 0.72f, 0.58f, 0.016f}, {1.6f, 0.86f, 0.48f, 0.02f},
                            {1.78f, 0.8f, 0.62f, 0.014f}, {0.93f, 0.95f, 0.8f, 0.012f}};
  const float aspect = w / h;
  // Droplets on rays between the spikes: their centres (in the splat's units) and radii.
  float drops[5][6][3];
  // The counts 5 and 6 must match the splat table and the size of drops.
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 6; ++k) {
      const float ra = splats[i].phase * 1.3f + static_cast<float>(k) * 1.047f, rr = 1.25f + 0.22f * static_cast<float>(k % 3);
      drops[i][k][0] = rr * std::cos(ra);
      drops[i][k][1] = rr * std::sin(ra);
      drops[i][k][2] = 0.07f + 0.03f * static_cast<float>(k % 2);
    }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float px = (static_cast<float>(x) + 0.5f) / h, py = (static_cast<float>(y) + 0.5f) / h;
      float cover = 0.0f, gloss = 0.0f;
      for (int i = 0; i < 5; ++i) {
        const Splat& s = splats[i];
        // The x positions are laid out for a 16:9 picture and scaled to the real aspect: at 4:3,
        // 1.72 becomes about 1.29. Radii are not scaled, so the splats stay round.
        const float dx = (px - s.x * aspect / 1.7778f) / s.r, dy = (py - s.y) / s.r;
        const float d2 = dx * dx + dy * dy;
        // Nothing reaches beyond two radii: the farthest droplet ends at 1.69 + 0.1 = 1.79.
        // Flinging droplets farther needs a larger limit, or they are cut off.
        if (d2 > 4.0f) continue;
        const float d = std::sqrt(d2), a = std::atan2(dy, dx);
        // A ragged rim with thin spikes flung out of it.
        const float rim = 0.78f + 0.12f * std::sin(5 * a + s.phase) + 0.07f * std::sin(11 * a + 2 * s.phase);
        // Without the clamp, the even power below would turn the sine's negative halves into
        // spikes too, 14 instead of 7.
        float spike = std::max(0.0f, std::sin(7 * a + 3 * s.phase));
        spike *= spike * spike;                         // the 24th power, by squaring: thin spikes
        spike *= spike;
        spike *= spike;
        spike *= spike * 0.75f;
        // The spike's gain shrinks with distance, so it tapers; past 1.6 it would be negative, and
        // the max falls back on the rim.
        const float edge = std::max(rim, rim + spike * (1.6f - d));
        cover = std::max(cover, Mathf::Clamp01((edge - d) * 14.0f));
        // The wet highlight towards the upper left of each body.
        gloss = std::max(gloss, Mathf::Clamp01(1.0f - std::hypot(dx + 0.3f, dy - 0.32f) * 3.2f));
        // Droplets on rays between the spikes.
        for (const auto& drop : drops[i]) {
          const float ddx = dx - drop[0], ddy = dy - drop[1];
          const float d2drop = ddx * ddx + ddy * ddy;
          if (d2drop < 0.04f) cover = std::max(cover, Mathf::Clamp01((drop[2] - std::sqrt(d2drop)) * 30.0f));
        }
      }
      for (const auto& dr : drips) {
        const float dx = std::fabs(px - dr[0] * aspect / 1.7778f);
        // The margin of two widths below the end leaves room for the round drop, whose radius is
        // 1.3 widths.
        if (py > dr[1] || py < dr[2] - dr[3] * 2.0f) continue;
        // A thin run ending in a round drop.
        const float body = (dr[3] * 0.7f - dx) * 120.0f;
        const float drop = (dr[3] * 1.3f - std::hypot(dx, py - dr[2])) * 120.0f;
        cover = std::max(cover, Mathf::Clamp01(std::max(py >= dr[2] ? body : -1.0f, drop)));
      }
      const float g = gloss * gloss * 0.5f;
      // The highlight brightens the colour but not the alpha, so it can't show where there is no
      // oil.
      const Color oil{0.07f + g, 0.055f + g, 0.04f + g * 1.1f, cover * 0.93f};
      t->SetPixel(x, y, oil);
    }
  t->Apply();
  return t;
}

std::shared_ptr<Material> Lit(const char* name, Color color, std::shared_ptr<Texture2D> texture) {
  auto m = std::make_shared<Material>("Standard");
  m->SetName(name);
  m->SetColor(color);
  // Without a texture the material keeps its own default, and the colour alone shows.
  if (texture) m->SetMainTexture(std::move(texture));
  return m;
}

std::shared_ptr<Material> SeeThrough(const char* name, std::shared_ptr<Texture2D> texture) {
  auto m = std::make_shared<Material>("Sprites/Default");
  m->SetName(name);
  m->SetMainTexture(std::move(texture));
  return m;
}

std::shared_ptr<Material> Glow(const char* name, Color color) {
  auto m = std::make_shared<Material>("Unlit/Color");
  m->SetName(name);
  m->SetColor(color);
  return m;
}

}  // namespace ovalon::SceneArt
