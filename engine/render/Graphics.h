#pragma once
// Full-target passes and texture copies.
#include "engine/math/Geometry.h"

namespace ovalon {

class Material;
class RenderTexture;
class Texture;

class Graphics {
 public:
  // Draws `source` over the whole of `dest` through `material`'s CPU program ("_MainTex" = source for the
  // pass); without a material the source is copied (scaled with its filter mode when the sizes differ).
  // A null dest means the active render texture (nothing happens when there is none).
  static void Blit(const Texture& source, RenderTexture* dest, const Material* material = nullptr);
  // Copies all of `source` into `dest` of the same size (false and nothing copied when the sizes differ).
  static bool CopyTexture(const Texture& source, Texture& dest);
  // Copies the region (srcX, srcY, width, height) of source to (dstX, dstY) of dest; the parts outside
  // either texture are left out.
  static void CopyTexture(const Texture& source, int srcX, int srcY, int width, int height, Texture& dest, int dstX,
                          int dstY);
};

}  // namespace ovalon
