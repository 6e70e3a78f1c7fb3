#pragma once
// The GPU copies of meshes and textures. A copy is made the first time something is drawn with it and
// uploaded again whenever the object's version counter moves (Mesh::version, Texture::version); copies of
// objects that are gone are freed by Collect. Objects are recognised by address and, where a shared
// pointer is at hand, by a weak reference, so a new object at a freed one's address is never mistaken for
// it. Steady frames (nothing changed) allocate nothing.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/platform/GL.h"

namespace ovalon {

class Mesh;
class Texture;

class GLResources {
 public:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    uint64_t version = 0;
    size_t vertexBytes = 0, indexBytes = 0;  // buffer capacities
    std::vector<std::pair<int, int>> submeshes;  // first index, index count
    std::weak_ptr<const Mesh> owner;
    bool hasOwner = false;
    int64_t lastUsed = 0;
  };
  struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    int wrap = -1, filter = -1;
    std::weak_ptr<const Texture> owner;
    bool hasOwner = false;
    int64_t lastUsed = 0;
  };
  struct Counters {
    int64_t meshUploads = 0;
    int64_t textureUploads = 0;
  };

  GLResources() = default;
  ~GLResources();
  GLResources(const GLResources&) = delete;
  GLResources& operator=(const GLResources&) = delete;

  // The up-to-date GPU copy of `mesh` (uploaded now if it changed). `owner` is the shared pointer holding
  // the mesh, when there is one.
  const GpuMesh& Mesh(const ovalon::Mesh& mesh, const std::shared_ptr<ovalon::Mesh>* owner);
  // The up-to-date GL texture of `texture`, with its wrap and filter modes applied.
  GLuint Texture(const ovalon::Texture& texture, const std::shared_ptr<ovalon::Texture>* owner);
  // A 1 x 1 white texture (what "no texture" samples as).
  GLuint WhiteTexture();

  // Frees the copies of objects that are gone and of owner-less objects not drawn for `maxIdleFrames`.
  void Collect(int64_t frame, int64_t maxIdleFrames = 600);
  // Frees everything (the context is going away).
  void Release();

  int meshCount() const { return static_cast<int>(m_meshes.size()); }
  int textureCount() const { return static_cast<int>(m_textures.size()); }
  const Counters& counters() const { return m_counters; }
  void SetFrame(int64_t frame) { m_frame = frame; }

 private:
  void Upload(GpuMesh& g, const ovalon::Mesh& mesh);
  void Upload(GpuTexture& g, const ovalon::Texture& texture);

  std::unordered_map<const ovalon::Mesh*, GpuMesh> m_meshes;
  std::unordered_map<const ovalon::Texture*, GpuTexture> m_textures;
  std::vector<float> m_vertexScratch;
  std::vector<uint32_t> m_indexScratch;
  GLuint m_white = 0;
  int64_t m_frame = 0;
  Counters m_counters;
};

}  // namespace ovalon
