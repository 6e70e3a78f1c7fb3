#pragma once
// A texture the game fills on the CPU: artwork generated at start-up, number textures, copies of
// off-screen renders. Apply() publishes changes to the window's GPU copy.
#include <memory>
#include <span>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/render/Texture.h"

namespace ovalon {

class RenderTexture;

class Texture2D : public Texture {
 public:
  // RGBA, 8 bits a channel, transparent black, repeating, bilinear.
  Texture2D(int width, int height);

  void SetPixel(int x, int y, Color c) { SetPixel32(x, y, c.ToColor32()); }
  void SetPixel32(int x, int y, Color32 c);
  std::vector<Color32> GetPixels32() const { return m_pixels; }
  // Row-major from the bottom row; the size must be width * height (otherwise nothing changes).
  bool SetPixels32(std::span<const Color32> pixels);
  void Fill(Color32 c);
  // Changes the size; the contents become transparent black.
  void Reinitialize(int width, int height);
  // Marks the CPU pixels as the new contents for everything that draws with this texture.
  void Apply() { MarkChanged(); }

  // Copies the rectangle `source` (pixels, origin bottom-left) of the active render texture, or of `from`,
  // to (destX, destY) of this texture. Parts outside either image are skipped. Call Apply() afterwards.
  void ReadPixels(const Rect& source, int destX, int destY);
  void ReadPixels(const RenderTexture& from, const Rect& source, int destX, int destY);

  // Shared 4x4 textures in plain colours.
  static const std::shared_ptr<Texture2D>& whiteTexture();
  static const std::shared_ptr<Texture2D>& blackTexture();
};

}  // namespace ovalon
