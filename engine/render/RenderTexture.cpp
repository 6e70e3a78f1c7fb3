/*
 * Keeps a target's colour and depth buffers in step with its created flag, and recycles
 * short-lived targets through one shared pool. Clear goes through Create first, so a released
 * target has buffers again before they are filled. GetTemporary marks a pool entry as in use,
 * ReleaseTemporary only unmarks it, and ReleaseUnusedTemporaries drops the unmarked entries.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

namespace ovalon {

RenderTexture* RenderTexture::active = nullptr;

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture(width, height, TextureWrapMode::Clamp), m_depthBits(depthBits > 0 ? depthBits : 0), m_format(format) {
  if (m_depthBits > 0) m_depth.assign(m_pixels.size(), 1.0f);
}

void RenderTexture::Create() {
  if (m_created) return;
  Allocate(m_width, m_height);
  if (m_depthBits > 0) m_depth.assign(m_pixels.size(), 1.0f);
  m_depthUntouched = true;
  m_created = true;
  MarkChanged();
}

void RenderTexture::Release() {
  if (!m_created) return;
  if (active == this) active = nullptr;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<Color32>().swap(m_pixels);
  std::vector<float>().swap(m_depth);
  m_created = false;
}

void RenderTexture::Clear(bool color, bool depth, Color32 clearColor) {
  Create();
  if (color) {
    std::fill(m_pixels.begin(), m_pixels.end(), clearColor);
    MarkChanged();
  }
  if (depth && !m_depth.empty()) {
    // While the flag is set the buffer already holds 1.0 everywhere, so the fill is skipped. A
    // draw that writes depth must therefore call NoteDepthWritten, or the next clear leaves its
    // values behind.
    if (!m_depthUntouched) std::fill(m_depth.begin(), m_depth.end(), 1.0f);
    m_depthUntouched = true;
  }
}

namespace {
struct PoolEntry {
  std::shared_ptr<RenderTexture> texture;
  bool inUse;
};
std::vector<PoolEntry>& Pool() {
  static std::vector<PoolEntry> pool;
  return pool;
}
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits,
                                                           RenderTextureFormat format) {
  for (PoolEntry& e : Pool()) {
    RenderTexture& t = *e.texture;
    if (!e.inUse && t.width() == width && t.height() == height && t.depth() == depthBits && t.format() == format) {
      e.inUse = true;
      // Does nothing unless the target was released, so a reused target still shows its last
      // user's pixels and depth.
      t.Create();
      return e.texture;
    }
  }
  Pool().push_back({std::make_shared<RenderTexture>(width, height, depthBits, format), true});
  Pool().back().texture->SetName("TempBuffer");
  return Pool().back().texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  for (PoolEntry& e : Pool())
    if (e.texture == texture) e.inUse = false;
  if (active == texture.get()) active = nullptr;
}

void RenderTexture::ReleaseUnusedTemporaries() {
  auto& pool = Pool();
  pool.erase(std::remove_if(pool.begin(), pool.end(), [](const PoolEntry& e) { return !e.inUse; }), pool.end());
}

}  // namespace ovalon
