/*
 * Keeps a GL copy of each mesh and texture that is drawn, in two maps keyed by the object's
 * address. A request finds or creates the entry, checks that the address still holds the same
 * object, and uploads when the version differs. It also stamps the entry with the frame number
 * from SetFrame, and Collect later uses the weak owners, or those stamps where there is no owner,
 * to decide what to delete. Requests, Collect and Release need the GL context current.
 */
#include "engine/platform/GLResources.h"

#include <cstddef>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace ovalon {

namespace {

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4

// Tells whether an entry still belongs to the object at its address. An entry made without an
// owner matches only calls without one, so gaining an owner costs one more upload, which records
// it. An owned entry requested without an owner matches while the recorded owner is alive.
template <class T>
bool SameOwner(const std::weak_ptr<const T>& weak, bool hasOwner, const std::shared_ptr<T>* owner) {
  if (!hasOwner) return owner == nullptr;
  if (!owner) return !weak.expired();
  // Same control block: the very object we copied (not a new one at the same address).
  return !weak.owner_before(*owner) && !owner->owner_before(weak);
}

}  // namespace

GLResources::~GLResources() { Release(); }

const GLResources::GpuMesh& GLResources::Mesh(const ovalon::Mesh& mesh, const std::shared_ptr<ovalon::Mesh>* owner) {
  auto [it, added] = m_meshes.try_emplace(&mesh);
  GpuMesh& g = it->second;
  // Zero is the version a new entry starts with, so a replaced mesh takes the same upload path as
  // a new one while keeping its GL object names.
  if (!added && !SameOwner<ovalon::Mesh>(g.owner, g.hasOwner, owner)) g.version = 0;  // a different mesh now
  if (added) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // 12 floats of 4 bytes make a stride of 48, with the attributes at bytes 0, 12, 24 and 32.
    // Their numbers must match the layout listed in GLProgram.h.
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    // The vertex array records this binding, so it must be made before the unbind below. Later
    // uploads refill the same buffer names, which keeps this set-up valid.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBindVertexArray(0);
  }
  if (g.version != mesh.version()) {
    g.owner.reset();
    g.hasOwner = owner != nullptr;
    if (owner) g.owner = *owner;
    Upload(g, mesh);
    g.version = mesh.version();
  }
  g.lastUsed = m_frame;
  return g;
}

void GLResources::Upload(GpuMesh& g, const ovalon::Mesh& mesh) {
  ++m_counters.meshUploads;
  const size_t n = static_cast<size_t>(mesh.vertexCount());
  const auto& pos = mesh.vertices();
  const auto& nrm = mesh.normals();
  const auto& uv = mesh.uv();
  const auto& col = mesh.colors();
  m_vertexScratch.resize(n * kFloatsPerVertex);
  float* v = m_vertexScratch.data();
  for (size_t i = 0; i < n; ++i, v += kFloatsPerVertex) {
    v[0] = pos[i].x;
    v[1] = pos[i].y;
    v[2] = pos[i].z;
    // Normal, uv and colour arrays may be shorter than the positions; the rest is filled in per
    // vertex, with white for colours.
    Vector3 nn = i < nrm.size() ? nrm[i] : Vector3{};
    v[3] = nn.x;
    v[4] = nn.y;
    v[5] = nn.z;
    Vector2 t = i < uv.size() ? uv[i] : Vector2{};
    v[6] = t.x;
    v[7] = t.y;
    Color c = i < col.size() ? col[i] : Color::white();
    v[8] = c.r;
    v[9] = c.g;
    v[10] = c.b;
    v[11] = c.a;
  }
  m_indexScratch.clear();
  g.submeshes.resize(static_cast<size_t>(mesh.subMeshCount()));
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const std::vector<int>& tris = mesh.GetTriangles(s);
    // Submeshes lie one after another in a single index buffer: with 6 and 3 indices the pairs are
    // {0, 6} and {6, 3}.
    g.submeshes[static_cast<size_t>(s)] = {static_cast<int>(m_indexScratch.size()), static_cast<int>(tris.size())};
    for (int i : tris) m_indexScratch.push_back(static_cast<uint32_t>(i));
  }
  const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  const size_t vbytes = m_vertexScratch.size() * sizeof(float);
  const size_t ibytes = m_indexScratch.size() * sizeof(uint32_t);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // 100 vertices take 4800 bytes; a dynamic mesh reserves 7200 and so can grow to 150 vertices
  // before storage is allocated again. The null pointer only allocates; glBufferSubData then
  // copies the data.
  if (vbytes > g.vertexBytes || !mesh.isDynamic()) {
    // Dynamic meshes keep a buffer with room to grow; static ones get exactly their size.
    size_t capacity = mesh.isDynamic() ? vbytes + vbytes / 2 : vbytes;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, usage);
    g.vertexBytes = capacity;
  }
  if (vbytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), m_vertexScratch.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  if (ibytes > g.indexBytes || !mesh.isDynamic()) {
    size_t capacity = mesh.isDynamic() ? ibytes + ibytes / 2 : ibytes;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, usage);
    g.indexBytes = capacity;
  }
  if (ibytes) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), m_indexScratch.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GLuint GLResources::Texture(const ovalon::Texture& texture, const std::shared_ptr<ovalon::Texture>* owner) {
  auto [it, added] = m_textures.try_emplace(&texture);
  GpuTexture& g = it->second;
  if (!added && !SameOwner<ovalon::Texture>(g.owner, g.hasOwner, owner)) g.version = 0;
  if (added) glGenTextures(1, &g.id);
  bool uploaded = false;
  // Size is compared as well, because Upload uses the recorded size to choose between new storage
  // and an update in place.
  if (g.version != texture.version() || g.width != texture.width() || g.height != texture.height()) {
    g.owner.reset();
    g.hasOwner = owner != nullptr;
    if (owner) g.owner = *owner;
    Upload(g, texture);
    g.version = texture.version();
    uploaded = true;
  }
  // Tiled, filtered textures (ground, track) get mipmaps so that they do not shimmer in the distance.
  const bool mipmaps = texture.wrapMode() == TextureWrapMode::Repeat && texture.filterMode() == FilterMode::Bilinear;
  int wrap = static_cast<int>(texture.wrapMode());
  int filter = static_cast<int>(texture.filterMode());
  // Wrap and filter start at -1, so a new texture gets its parameters here; GL's default minifying
  // filter would expect mipmaps that may not exist. The last condition rebuilds the smaller
  // levels, which an upload of new texels leaves stale.
  if (wrap != g.wrap || filter != g.filter || (mipmaps && uploaded)) {
    glBindTexture(GL_TEXTURE_2D, g.id);
    GLint w = texture.wrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    GLint f = texture.filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    g.wrap = wrap;
    g.filter = filter;
  }
  g.lastUsed = m_frame;
  return g.id;
}

void GLResources::Upload(GpuTexture& g, const ovalon::Texture& texture) {
  ++m_counters.textureUploads;
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (g.width != texture.width() || g.height != texture.height()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.data());
    g.width = texture.width();
    g.height = texture.height();
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width(), texture.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                    texture.data());
  }
}

GLuint GLResources::WhiteTexture() {
  if (!m_white) {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter needs mipmaps, which this texture lacks, so a plain one must
    // be set before it can be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return m_white;
}

// An owned entry goes once its owner has expired, however recently it was drawn, and stays however
// long it is idle. An entry without owner goes after more than maxIdleFrames without use.
void GLResources::Collect(int64_t frame, int64_t maxIdleFrames) {
  for (auto it = m_meshes.begin(); it != m_meshes.end();) {
    const GpuMesh& g = it->second;
    bool gone = g.hasOwner ? g.owner.expired() : frame - g.lastUsed > maxIdleFrames;
    if (gone) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(1, &g.vbo);
      glDeleteBuffers(1, &g.ebo);
      it = m_meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_textures.begin(); it != m_textures.end();) {
    const GpuTexture& g = it->second;
    bool gone = g.hasOwner ? g.owner.expired() : frame - g.lastUsed > maxIdleFrames;
    if (gone) {
      glDeleteTextures(1, &g.id);
      it = m_textures.erase(it);
    } else {
      ++it;
    }
  }
}

// Leaves the maps empty and m_white at 0, so a second call, such as the destructor's, makes no GL
// call, and a later WhiteTexture creates a new texture.
void GLResources::Release() {
  for (auto& [mesh, g] : m_meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  m_meshes.clear();
  for (auto& [tex, g] : m_textures) glDeleteTextures(1, &g.id);
  m_textures.clear();
  if (m_white) glDeleteTextures(1, &m_white);
  m_white = 0;
}

}  // namespace ovalon
