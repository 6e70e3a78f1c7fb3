#pragma once
// Draws the UI canvases over the cameras with OpenGL, from the draw lists the UI builds (see
// engine/ui/UIRenderer.h for the format): one vertex buffer per canvas, uploaded again only when the
// canvas's draw version moves; each batch with its texture (through GLResources, so textures follow their
// version counters) and, for clipped batches, a scissor rectangle covering the pixels whose centres lie
// inside the clip (as the CPU rasterizer of the draw list does). Blending is straight alpha, no depth test,
// no culling.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/platform/GLProgram.h"

namespace ovalon {

class Canvas;
class GLRenderer;

class UiRenderer {
 public:
  UiRenderer() { m_canvases.reserve(16); }
  ~UiRenderer() = default;
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Draws every root canvas in drawing order over the current framebuffer of width x height pixels.
  void Draw(GLRenderer& renderer, int width, int height);
  // Frees the GL objects (with the context current).
  void Shutdown();

  // Vertex uploads so far (tests).
  int64_t uploads() const { return m_uploads; }

 private:
  struct CanvasBuffer {
    GLuint vao = 0, vbo = 0;
    size_t capacity = 0;        // bytes
    uint64_t version = UINT64_MAX;  // the draw version uploaded
    bool seen = false;
  };
  bool Ensure();

  GLProgram m_program;
  GLint m_screenSize = -1;
  bool m_failed = false;
  std::vector<Canvas*> m_canvases;
  std::unordered_map<const Canvas*, CanvasBuffer> m_buffers;
  int64_t m_uploads = 0;
};

}  // namespace ovalon
