#pragma once
// Draws the window's cameras with OpenGL 3.3 core: what RenderSystem::CollectVisible lists for the camera
// (opaque queues front to back, transparent ones back to front), with each material's GPU program and
// fixed state, then the camera's particle systems as camera-facing quads in their material's queue.
// Meshes and textures reach the GPU through GLResources when their versions move.
//
// Handedness: the engine's view space is left-handed (x right, y up, z forward) and its projection maps it
// straight to GL clip space, so nothing is mirrored; clockwise triangles on screen are front faces (as in
// the CPU rasterizer), hence glFrontFace(GL_CW).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/platform/GLProgram.h"
#include "engine/platform/GLResources.h"
#include "engine/platform/GLShaderLibrary.h"
#include "engine/platform/ParticleQuads.h"
#include "engine/render/RenderSystem.h"

namespace ovalon {

class Camera;
class Material;
class Mesh;
class ParticleSystem;
class Shader;
struct GLShaderForm;

class GLRenderer {
 public:
  GLRenderer();
  ~GLRenderer();
  GLRenderer(const GLRenderer&) = delete;
  GLRenderer& operator=(const GLRenderer&) = delete;

  // Needs the context current. False when the built-in programs do not build.
  bool Initialize();
  // Frees every GL object (call with the context still current).
  void Shutdown();
  bool initialized() const { return m_initialized; }

  // Starts a frame on the framebuffer bound now, of width x height pixels: clears it to black.
  void BeginFrame(int width, int height);
  // Draws `camera` into the current framebuffer (RenderSystem's screen renderer).
  void DrawCamera(Camera& camera);
  // Draws one submesh with a material (the UI and tests use it). `view` and `projection` as the camera's.
  void DrawMesh(const Mesh& mesh, const std::shared_ptr<Mesh>* owner, int submesh, const Matrix4x4& model,
                const Material& material, const Matrix4x4& viewProjection, Vector3 cameraPosition,
                bool forceVertexColor = false);
  // Ends the frame: frees GPU copies of objects that are gone (every few hundred frames).
  void EndFrame();

  // The current framebuffer's pixels, bottom row first.
  void ReadPixels(int width, int height, std::vector<Color32>& out) const;

  GLResources& resources() { return m_resources; }
  int64_t frame() const { return m_frame; }
  struct Stats {
    int draws = 0;
    int triangles = 0;
    int particles = 0;
  };
  // This frame's drawing so far.
  const Stats& stats() const { return m_stats; }

 private:
  struct Resolved {
    GLProgram* program = nullptr;
    GLDrawState state;
  };
  struct ParticleDraw {
    ParticleSystem* system = nullptr;
    int queue = 0;
    float distance = 0;
  };

  const Resolved& Resolve(const Material& material);
  GLProgram* ProgramFor(const GLShaderForm* form);
  void ApplyState(const GLDrawState& s);
  void BindProperties(const GLProgram& program, const Material& material, const GLDrawState& state);
  void DrawParticles(const ParticleDraw& p, const Camera& camera, const Matrix4x4& viewProjection, int slot);

  bool m_initialized = false;
  int m_width = 1, m_height = 1;
  int64_t m_frame = 0;
  int m_generation = -1;
  GLResources m_resources;
  std::unordered_map<const GLShaderForm*, std::unique_ptr<GLProgram>> m_programs;
  std::unordered_map<const Shader*, Resolved> m_resolved;
  Resolved m_fallback;  // materials whose shader is not registered at all
  std::vector<DrawItem> m_items;
  std::vector<ParticleDraw> m_particleDraws;
  std::vector<std::shared_ptr<Mesh>> m_particleMeshes;  // one per particle system drawn in a camera
  ParticleQuads m_quads;
  Stats m_stats;
};

}  // namespace ovalon
