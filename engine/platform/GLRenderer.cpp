/*
 * Turns a camera's visible meshes and particle systems into GL draw calls. DrawCamera merges the
 * two sorted lists and sends each entry through DrawMesh, which picks a program and state with
 * Resolve, sets the fixed state and the uniforms, and issues the indexed draw. Programs are cached
 * per shader form and the resolved pairs per shader, so steady frames only look them up.
 * Initialize comes first, then for each frame BeginFrame, a DrawCamera per camera and EndFrame,
 * whose counter ages the GPU copies.
 */
#include "engine/platform/GLRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"

namespace ovalon {

namespace {

// Property ids looked up once by name, so that the per-draw code compares ints instead of strings.
struct LightIds {
  int color = Material::ColorId();
  int mainTex = Material::MainTexId();
  int lightDirection = Shader::PropertyToID(Lighting::LightDirection);
  int lightColor = Shader::PropertyToID(Lighting::LightColor);
  int ambientSky = Shader::PropertyToID(Lighting::AmbientSky);
  int ambientEquator = Shader::PropertyToID(Lighting::AmbientEquator);
  int ambientGround = Shader::PropertyToID(Lighting::AmbientGround);
  int floodColor = Shader::PropertyToID(Lighting::FloodLightColor);
};
const LightIds& Ids() {
  static const LightIds ids;
  return ids;
}

// What a vector property reads as when neither the material nor the globals hold it; the light falls
// back on the same defaults as the CPU form of "Standard".
Vector4 DefaultVector(int id) {
  const LightIds& ids = Ids();
  if (id == ids.color || id == ids.lightColor) return {1, 1, 1, 1};
  if (id == ids.lightDirection) {
    const Vector3 d = Lighting::kDefaultDirection;
    return {d.x, d.y, d.z, 0.0f};
  }
  if (id == ids.ambientSky || id == ids.ambientEquator || id == ids.ambientGround) {
    const Color a = Lighting::kDefaultAmbient;
    return {a.r, a.g, a.b, a.a};
  }
  if (id == ids.floodColor) return {0, 0, 0, 1};
  return {};
}

// The material's own block is searched before the globals, and in each block a colour before a
// vector. A light direction held only in the globals as a vector is thus found at the fourth
// lookup.
Vector4 ResolveVector(const Material& m, int id) {
  const PropertyBlock& own = m.properties();
  const PropertyBlock& g = Shader::globals();
  if (const Color* c = own.FindColor(id)) return {c->r, c->g, c->b, c->a};
  if (const Vector4* v = own.FindVector(id)) return *v;
  if (const Color* c = g.FindColor(id)) return {c->r, c->g, c->b, c->a};
  if (const Vector4* v = g.FindVector(id)) return *v;
  // A lone float fills all four components: 0.5 reads as (0.5, 0.5, 0.5, 0.5).
  if (const float* f = own.FindFloat(id)) return {*f, *f, *f, *f};
  return DefaultVector(id);
}

float ResolveFloat(const Material& m, int id) {
  if (const float* f = m.properties().FindFloat(id)) return *f;
  if (const float* f = Shader::globals().FindFloat(id)) return *f;
  return 0.0f;
}

// Hands back a pointer to the shared_ptr itself, which GLResources needs as the owner. The result
// may be null or point at an empty shared_ptr, so the caller tests both levels.
const std::shared_ptr<Texture>* ResolveTexture(const Material& m, int id) {
  if (const auto* t = m.properties().FindTexture(id)) return t;
  return Shader::globals().FindTexture(id);
}

GLDrawState StateOf(const CpuProgram& p) {
  GLDrawState s;
  s.blend = p.blend;
  s.zWrite = p.zWrite;
  s.zTest = p.zTest;
  s.cull = p.cull;
  s.useMainTexture = p.useMainTexture;
  s.useMainColor = p.useMainColor;
  s.useVertexColor = p.useVertexColor;
  return s;
}

GLDrawState StateOf(const GLShaderForm& f) {
  GLDrawState s;
  s.blend = f.blend;
  s.zWrite = f.zWrite;
  s.zTest = f.zTest;
  s.cull = f.cull;
  s.useMainTexture = f.useMainTexture;
  s.useMainColor = f.useMainColor;
  s.useVertexColor = f.useVertexColor;
  return s;
}

}  // namespace

GLRenderer::GLRenderer() {
  m_items.reserve(1024);
  m_particleDraws.reserve(64);
}

GLRenderer::~GLRenderer() {
  // GL objects need the context; Shutdown frees them while it is current. Without it they go with it.
}

bool GLRenderer::Initialize() {
  if (m_initialized) return true;
  // Build the built-in programs now, so a broken driver shows at start-up rather than on first draw.
  for (const char* name : {"Standard", "Unlit/Color", "Sprites/Default"}) {
    GLProgram* p = ProgramFor(GLShaderLibrary::Find(name));
    if (!p || !p->valid()) {
      Log::Error(std::string("GL: the built-in program for \"") + name + "\" could not be built");
      return false;
    }
  }
  m_resources.WhiteTexture();
  m_initialized = true;
  return true;
}

void GLRenderer::Shutdown() {
  // These entries hold raw pointers into m_programs, so they go before the programs do.
  m_resolved.clear();
  for (auto& [form, program] : m_programs) program->Release();
  m_programs.clear();
  m_resources.Release();
  m_particleMeshes.clear();
  m_initialized = false;
}

// Builds on first request and caches by the form's address. A program that failed to build is
// cached too, so it is not compiled again on every draw; users must check valid().
GLProgram* GLRenderer::ProgramFor(const GLShaderForm* form) {
  auto it = m_programs.find(form);
  if (it != m_programs.end()) return it->second.get();
  auto program = std::make_unique<GLProgram>();
  program->Build(form->name, form->vertexSource.c_str(), form->fragmentSource.c_str());
  GLProgram* raw = program.get();
  m_programs.emplace(form, std::move(program));
  return raw;
}

// Maps a shader, null included, to its program and fixed state. The returned reference survives
// later insertions but not the clear on a generation change, so use it before the next Resolve.
const GLRenderer::Resolved& GLRenderer::Resolve(const Material& material) {
  if (m_generation != GLShaderLibrary::generation()) {
    m_resolved.clear();
    m_generation = GLShaderLibrary::generation();
  }
  const Shader* shader = material.shader();
  auto it = m_resolved.find(shader);
  if (it != m_resolved.end()) return it->second;
  Resolved r;
  const GLShaderForm* form = GLShaderLibrary::Find(shader ? std::string_view(shader->name()) : "");
  r.program = ProgramFor(form);
  // The CPU program's state wins over the form's, which counts only for a null shader or one
  // without a CPU program.
  r.state = shader && shader->cpuProgram() ? StateOf(*shader->cpuProgram()) : StateOf(*form);
  return m_resolved.emplace(shader, r).first->second;
}

void GLRenderer::ApplyState(const GLDrawState& s) {
  switch (s.blend) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1
      // gives 0.5 * 1 + 1 * 0.5 = 1, where GL_SRC_ALPHA as source factor would give 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);
      break;
    case BlendMode::Multiply:
      glEnable(GL_BLEND);
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
  }
  // The test stays enabled even for Always, because GL also stops writing depth when the test is
  // disabled.
  glEnable(GL_DEPTH_TEST);
  switch (s.zTest) {
    case DepthTest::Always: glDepthFunc(GL_ALWAYS); break;
    case DepthTest::Less: glDepthFunc(GL_LESS); break;
    case DepthTest::LessEqual: glDepthFunc(GL_LEQUAL); break;
  }
  glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
  switch (s.cull) {
    case CullMode::Off: glDisable(GL_CULL_FACE); break;
    case CullMode::Back:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
    case CullMode::Front:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
  }
}

void GLRenderer::BindProperties(const GLProgram& program, const Material& material, const GLDrawState& state) {
  const LightIds& ids = Ids();
  for (const GLProgram::PropertyUniform& u : program.properties()) {
    switch (u.type) {
      case GL_SAMPLER_2D: {
        // White stays in place when the lookup finds no texture, or when the state switches the
        // main texture off and the lookup is skipped.
        GLuint tex = m_resources.WhiteTexture();
        if (u.propertyId != ids.mainTex || state.useMainTexture) {
          const std::shared_ptr<Texture>* t = ResolveTexture(material, u.propertyId);
          if (t && *t) tex = m_resources.Texture(**t, t);
        }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.textureUnit));
        glBindTexture(GL_TEXTURE_2D, tex);
        break;
      }
      case GL_FLOAT: glUniform1f(u.location, ResolveFloat(material, u.propertyId)); break;
      case GL_FLOAT_VEC2:
      case GL_FLOAT_VEC3:
      case GL_FLOAT_VEC4: {
        Vector4 v = u.propertyId == ids.color && !state.useMainColor ? Vector4{1, 1, 1, 1}
                                                                      : ResolveVector(material, u.propertyId);
        if (u.type == GL_FLOAT_VEC4) glUniform4f(u.location, v.x, v.y, v.z, v.w);
        else if (u.type == GL_FLOAT_VEC3) glUniform3f(u.location, v.x, v.y, v.z);
        else glUniform2f(u.location, v.x, v.y);
        break;
      }
      default: break;
    }
  }
  glActiveTexture(GL_TEXTURE0);
}

void GLRenderer::BeginFrame(int width, int height) {
  m_width = std::max(1, width);
  m_height = std::max(1, height);
  m_stats = {};
  glBindVertexArray(0);
  glViewport(0, 0, m_width, m_height);
  // glClear obeys the scissor test and the depth and colour masks, so whatever earlier drawing
  // left there is reset before the clear.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);
}

// An empty mesh, an invalid program or a submesh index out of range returns before any blend,
// depth or cull state or the stats are touched.
void GLRenderer::DrawMesh(const Mesh& mesh, const std::shared_ptr<Mesh>* owner, int submesh, const Matrix4x4& model,
                          const Material& material, const Matrix4x4& viewProjection, Vector3 cameraPosition,
                          bool forceVertexColor) {
  if (mesh.vertexCount() == 0) return;
  const Resolved& r = Resolve(material);
  GLProgram* program = r.program;
  // Copied, because the particle changes below must not reach the cached entry shared by all
  // materials of this shader.
  GLDrawState state = r.state;
  if (forceVertexColor) {
    // Particles carry their colour in the vertices: draw with the vertex-colour program unless the shader
    // has a GPU form of its own, from both sides.
    if (!GLShaderLibrary::Has(material.shaderName()) || program == ProgramFor(GLShaderLibrary::Find("Unlit/Color")))
      program = ProgramFor(GLShaderLibrary::Find("Sprites/Default"));
    state.useVertexColor = true;
    state.cull = CullMode::Off;
  }
  if (!program || !program->valid()) return;
  const GLResources::GpuMesh& gm = m_resources.Mesh(mesh, owner);
  if (submesh < 0 || submesh >= static_cast<int>(gm.submeshes.size())) return;
  auto [first, count] = gm.submeshes[static_cast<size_t>(submesh)];
  if (count == 0) return;

  ApplyState(state);
  glUseProgram(program->id());
  if (GLint l = program->builtin(GLBuiltinUniform::ObjectToWorld); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, model.m);
  if (GLint l = program->builtin(GLBuiltinUniform::MatrixVP); l >= 0)
    glUniformMatrix4fv(l, 1, GL_FALSE, viewProjection.m);
  if (GLint l = program->builtin(GLBuiltinUniform::NormalMatrix); l >= 0) {
    // The inverse transpose keeps normals perpendicular under uneven scale: a model scaled by (2,
    // 1, 1) scales normals by (0.5, 1, 1). The upper 3 x 3 is packed column by column, the order
    // GL_FALSE announces, so n(1, 2) lands in m3[7].
    Matrix4x4 n = model.inverse().transpose();
    float m3[9];
    for (int c = 0; c < 3; ++c)
      for (int row = 0; row < 3; ++row) m3[c * 3 + row] = n(row, c);
    glUniformMatrix3fv(l, 1, GL_FALSE, m3);
  }
  if (GLint l = program->builtin(GLBuiltinUniform::CameraPosition); l >= 0)
    glUniform3f(l, cameraPosition.x, cameraPosition.y, cameraPosition.z);
  if (GLint l = program->builtin(GLBuiltinUniform::VertexColor); l >= 0)
    glUniform1f(l, state.useVertexColor ? 1.0f : 0.0f);
  if (GLint l = program->builtin(GLBuiltinUniform::MainTexST); l >= 0) {
    Vector2 s = material.mainTextureScale(), o = material.mainTextureOffset();
    glUniform4f(l, s.x, s.y, o.x, o.y);
  }
  BindProperties(*program, material, state);

  glBindVertexArray(gm.vao);
  // The last argument is a byte offset into the bound index buffer, not an address: a submesh
  // starting at index 36 begins at byte 144.
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
  // Unbound so that a later index buffer binding cannot alter this mesh's vertex array.
  glBindVertexArray(0);
  ++m_stats.draws;
  m_stats.triangles += count / 3;
}

// Each slot keeps its own dynamic mesh, refilled on each use and kept across frames, so its GPU
// buffers are reused. Slots restart at 0 for each camera.
void GLRenderer::DrawParticles(const ParticleDraw& p, const Camera& camera, const Matrix4x4& viewProjection,
                               int slot) {
  while (static_cast<int>(m_particleMeshes.size()) <= slot) {
    m_particleMeshes.push_back(std::make_shared<Mesh>("particles"));
    m_particleMeshes.back()->MarkDynamic();
  }
  const std::shared_ptr<Mesh>& mesh = m_particleMeshes[static_cast<size_t>(slot)];
  int quads = m_quads.Build(*p.system, camera, *mesh);
  if (quads == 0) return;
  DrawMesh(*mesh, &mesh, 0, Matrix4x4::identity(), *p.system->material, viewProjection,
           camera.transform()->position(), true);
  m_stats.particles += quads;
}

void GLRenderer::DrawCamera(Camera& camera) {
  glViewport(0, 0, m_width, m_height);
  glDisable(GL_SCISSOR_TEST);
  glFrontFace(GL_CW);
  const Color bg = camera.backgroundColor;
  glDepthMask(GL_TRUE);
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }
  const Matrix4x4 view = camera.worldToCameraMatrix();
  const Matrix4x4 viewProjection = camera.projectionMatrix() * view;
  const Vector3 eye = camera.transform()->position();

  RenderSystem& rs = RenderSystem::instance();
  rs.CollectVisible(camera, m_items);
  m_particleDraws.clear();
  for (ParticleSystem* ps : rs.particleSystems()) {
    GameObject* go = ps->gameObject();
    // The layer number picks a bit of the mask: a system on layer 3 is drawn only if the bit of
    // value 8 is set.
    if (!ps->material || ps->particleCount() == 0 || !go || !((camera.cullingMask >> go->layer) & 1)) continue;
    // The whole system sorts by one depth, the view-space z of its transform, which grows away
    // from the camera.
    m_particleDraws.push_back({ps, ps->material->renderQueue(), view.MultiplyPoint3x4(ps->transform()->position()).z});
  }
  std::sort(m_particleDraws.begin(), m_particleDraws.end(), [](const ParticleDraw& a, const ParticleDraw& b) {
    return a.queue != b.queue ? a.queue < b.queue : a.distance > b.distance;
  });

  size_t next = 0;
  int slot = 0;
  // Both lists are walked once, so each must already be in drawing order. In a transparent queue
  // with a mesh at distance 10, particles at 12 go before it and those at 8 or exactly 10 after;
  // in an opaque queue, particles wait until its meshes are drawn.
  for (const DrawItem& item : m_items) {
    // Particles go in their material's queue; within a transparent queue, farthest first with the meshes.
    while (next < m_particleDraws.size() &&
           (m_particleDraws[next].queue < item.queue ||
            (m_particleDraws[next].queue == item.queue && item.queue > RenderQueue::GeometryLast &&
             m_particleDraws[next].distance > item.distance)))
      DrawParticles(m_particleDraws[next++], camera, viewProjection, slot++);
    const MeshFilter* filter = item.renderer->meshFilter();
    // The filter's pointer is passed only if it holds the very mesh being drawn; otherwise
    // GLResources has just the address and idle time to go by.
    const std::shared_ptr<Mesh>* owner = filter && filter->mesh().get() == item.mesh ? &filter->mesh() : nullptr;
    DrawMesh(*item.mesh, owner, item.submesh, item.renderer->transform()->localToWorldMatrix(), *item.material,
             viewProjection, eye);
  }
  while (next < m_particleDraws.size()) DrawParticles(m_particleDraws[next++], camera, viewProjection, slot++);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// SetFrame gives the next draws their lastUsed stamp. An owner-less mesh last drawn at stamp 100
// is 500 frames idle at the Collect of frame 600 and is kept, then 800 idle at frame 900 and is
// freed, as the default limit is 600.
void GLRenderer::EndFrame() {
  ++m_frame;
  m_resources.SetFrame(m_frame);
  if (m_frame % 300 == 0) m_resources.Collect(m_frame);
}

void GLRenderer::ReadPixels(int width, int height, std::vector<Color32>& out) const {
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Rows of 4-byte pixels are always a multiple of 4 long, so this alignment adds no padding and
  // the pixels fill `out` without gaps.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
}

}  // namespace ovalon
