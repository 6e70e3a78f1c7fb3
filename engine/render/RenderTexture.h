#pragma once
// A render target: an RGBA8 colour buffer (readable as pixels, usable as a texture) and an optional depth
// buffer. Off-screen cameras render into it with the CPU rasterizer.
#include <memory>
#include <vector>

#include "engine/render/Texture.h"

namespace ovalon {

enum class RenderTextureFormat { ARGB32, Default };

class RenderTexture : public Texture {
 public:
  // depthBits 0 means no depth buffer (nothing is depth-tested); 16, 24 or 32 give a float depth buffer.
  RenderTexture(int width, int height, int depthBits = 0, RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int depth() const { return m_depthBits; }
  RenderTextureFormat format() const { return m_format; }
  // The buffers exist from construction; Release frees them and Create (or the next render) brings them back.
  bool IsCreated() const { return m_created; }
  void Create();
  void Release();

  bool hasDepthBuffer() const { return m_depthBits > 0; }
  // Depth values in [0, 1], 1 = far plane; width * height, bottom row first. Empty without a depth buffer.
  float* depthData() { return m_depth.data(); }
  const float* depthData() const { return m_depth.data(); }
  // Clears colour and/or depth. Clearing depth marks the depth buffer as untouched until a draw writes it.
  void Clear(bool color, bool depth, Color32 clearColor);
  // True while no draw has written depth since the last depth clear (a depth test against it always passes).
  bool depthUntouched() const { return m_depthUntouched; }
  void NoteDepthWritten() { m_depthUntouched = false; }

  // The target cameras, blits and ReadPixels use when none is given.
  static RenderTexture* active;

  // A pool of targets for short use: a released target of the same size and format is handed out again.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                     RenderTextureFormat format = RenderTextureFormat::ARGB32);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  // Frees every pooled target that is not in use.
  static void ReleaseUnusedTemporaries();

 private:
  int m_depthBits;
  RenderTextureFormat m_format;
  bool m_created = true;
  bool m_depthUntouched = true;
  std::vector<float> m_depth;
};

}  // namespace ovalon
