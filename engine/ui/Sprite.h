#pragma once
// A picture for an Image: a rectangle of a texture (pixels, origin bottom-left) with an optional 9-slice
// border (left, bottom, right, top, in pixels) that stays unscaled when the image is sliced.
// pixelsPerUnit / 100 texels make one canvas unit (100: one texel per unit).
#include <memory>
#include <string>

#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

namespace ovalon {

struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect rect;
  Vector4 border;  // left, bottom, right, top
  float pixelsPerUnit = 100.0f;
  std::string name;

  // The whole texture when `rect` is empty.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect = {}, Vector4 border = {},
                                        float pixelsPerUnit = 100.0f) {
    auto s = std::make_shared<Sprite>();
    if (texture && rect.width <= 0 && rect.height <= 0)
      rect = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    s->texture = std::move(texture);
    s->rect = rect;
    s->border = border;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
  }
  // Canvas units per texel.
  float unitsPerPixel() const { return 100.0f / pixelsPerUnit; }
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace ovalon
